#pragma once

#include "engine/core/Object.h"
#include "engine/math/Rect.h"
#include "engine/math/Ray.h"

namespace Urho3D
{

class Camera;
class RenderPath;
class Scene;
class XMLFile;

/// A scene seen through a camera, drawn by a render path into a rectangle of the window.
class Viewport : public Object
{
    URHO3D_OBJECT(Viewport, Object);

public:
    explicit Viewport(Context* context);
    /// Without a render path the renderer's default one is used.
    Viewport(Context* context, Scene* scene, Camera* camera, RenderPath* renderPath = nullptr);
    Viewport(Context* context, Scene* scene, Camera* camera, const IntRect& rect, RenderPath* renderPath = nullptr);
    ~Viewport() override;

    void SetScene(Scene* scene);
    void SetCamera(Camera* camera);
    /// IntRect::ZERO means the whole render target.
    void SetRect(const IntRect& rect) { rect_ = rect; }
    void SetRenderPath(RenderPath* renderPath);
    /// Loads a new render path from the file; false (and the old one kept) when that fails.
    bool SetRenderPath(XMLFile* file);
    void SetDrawDebug(bool enable) { drawDebug_ = enable; }

    Scene* GetScene() const;
    Camera* GetCamera() const;
    const IntRect& GetRect() const { return rect_; }
    RenderPath* GetRenderPath() const;
    bool GetDrawDebug() const { return drawDebug_; }
    /// Ray through a pixel of the viewport.
    Ray GetScreenRay(int x, int y) const;

private:
    WeakPtr<Scene> scene_;
    WeakPtr<Camera> camera_;
    SharedPtr<RenderPath> renderPath_;
    IntRect rect_;
    bool drawDebug_{true};
};

}
