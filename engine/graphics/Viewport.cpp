/*
 * Ties a scene, a camera, a render path and a rectangle together and turns window pixels into
 * rays. Scene and camera are held weakly, so their getters return null once the object is
 * destroyed, while the render path is kept alive by a shared pointer. Where nothing is set, the
 * subsystems fill in: the renderer's default path for a missing path, the window size for a zero
 * rectangle.
 */
#include "engine/graphics/Viewport.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/RenderPath.h"
#include "engine/graphics/Renderer.h"
#include "engine/resource/XMLFile.h"
#include "engine/scene/Scene.h"

namespace Urho3D
{

Viewport::Viewport(Context* context) : Object(context)
{
}

Viewport::Viewport(Context* context, Scene* scene, Camera* camera, RenderPath* renderPath)
    : Object(context), scene_(scene), camera_(camera), renderPath_(renderPath)
{
}

Viewport::Viewport(Context* context, Scene* scene, Camera* camera, const IntRect& rect, RenderPath* renderPath)
    : Object(context), scene_(scene), camera_(camera), renderPath_(renderPath), rect_(rect)
{
}

Viewport::~Viewport() = default;

void Viewport::SetScene(Scene* scene)
{
    scene_ = scene;
}

void Viewport::SetCamera(Camera* camera)
{
    camera_ = camera;
}

void Viewport::SetRenderPath(RenderPath* renderPath)
{
    renderPath_ = renderPath;
}

bool Viewport::SetRenderPath(XMLFile* file)
{
    // Loading into a fresh object leaves the current path untouched if Load fails.
    SharedPtr<RenderPath> renderPath(new RenderPath());
    if (!renderPath->Load(file))
        return false;
    renderPath_ = renderPath;
    return true;
}

Scene* Viewport::GetScene() const
{
    return scene_;
}

Camera* Viewport::GetCamera() const
{
    return camera_;
}

RenderPath* Viewport::GetRenderPath() const
{
    if (renderPath_)
        return renderPath_;
    Renderer* renderer = GetSubsystem<Renderer>();
    return renderer ? renderer->GetDefaultRenderPath() : nullptr;
}

Ray Viewport::GetScreenRay(int x, int y) const
{
    Camera* camera = camera_;
    if (!camera)
        return Ray();
    IntRect rect = rect_;
    if (rect == IntRect::ZERO)
    {
        Graphics* graphics = GetSubsystem<Graphics>();
        rect = graphics ? IntRect(0, 0, graphics->GetWidth(), graphics->GetHeight()) : IntRect(0, 0, 1, 1);
    }
    // At least 1, so an empty rectangle cannot divide by zero. With left 100 and width 400, x =
    // 300 gives 200 / 400 = 0.5.
    float width = static_cast<float>(Max(rect.Width(), 1));
    float height = static_cast<float>(Max(rect.Height(), 1));
    return camera->GetScreenRay(static_cast<float>(x - rect.left_) / width, static_cast<float>(y - rect.top_) / height);
}

}
