#pragma once

#include "engine/core/Object.h"
#include "engine/graphics/Drawable.h"
#include "engine/graphics/RenderPath.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Rect.h"

#include <unordered_map>
#include <vector>

namespace Urho3D
{

class Camera;
class Graphics;
class Light;
class Octree;
class Pass;
class Renderer;
class Scene;
class Technique;
class Texture;
class Texture2D;
class Viewport;
class Zone;

/// A light as seen by one view: what it lights, its colour after fading, and its shadow splits.
struct LightInfo
{
    Light* light_{};
    Color color_;
    std::vector<Drawable*> litGeometries_;
    Texture2D* shadowMap_{};
    unsigned numSplits_{};
    Matrix4 shadowMatrices_[4];
    Vector4 splitFarDistances_;
    float shadowRange_{};
};

/// One batch ready to draw: a drawable's source batch with the technique chosen for it.
struct BatchInfo
{
    Drawable* drawable_{};
    const SourceBatch* source_{};
    Material* material_{};
    Technique* technique_{};
    float distance_{};
};

/// Renders one viewport: culls the scene, renders shadow maps, then runs the render path's commands.
class View : public Object
{
    URHO3D_OBJECT(View, Object);

public:
    explicit View(Context* context);
    ~View() override;

    /// False when the viewport has nothing to show (no scene, camera or octree).
    bool Render(Viewport* viewport, const FrameInfo& frame);

private:
    bool Define(Viewport* viewport, const FrameInfo& frame);
    void CollectDrawables();
    void CollectLights();
    void RenderShadowMaps();
    void RenderShadowMap(LightInfo& info);
    void ExecuteRenderPath();
    void AllocateTargets();

    void RunClear(const RenderPathCommand& command);
    void RunScenePass(const RenderPathCommand& command);
    void RunForwardLights(const RenderPathCommand& command);
    void RunQuad(const RenderPathCommand& command);
    void DrawDebugGeometry();
    void BlitToDestination();

    /// Binds the command's output; writing to "viewport" while reading it swaps the ping-pong buffers.
    void SetOutput(const RenderPathCommand& command, bool readsViewport);
    Texture* FindTexture(const String& name);
    Technique* GetTechnique(const BatchInfo& batch) const;
    /// The batch of one source with its material (or the default one) and technique filled in.
    BatchInfo MakeBatch(Drawable* drawable, const SourceBatch& source) const;
    void DrawBatch(const BatchInfo& batch, Pass* pass, const LightInfo* light, bool ambient);
    void SetCameraParameters(const Matrix4& viewProj);
    void SetLightParameters(const LightInfo* light);

    Graphics* graphics_{};
    Renderer* renderer_{};
    Scene* scene_{};
    Camera* camera_{};
    Octree* octree_{};
    Zone* zone_{};
    RenderPath* renderPath_{};
    FrameInfo frame_;
    IntRect viewRect_;
    IntVector2 viewSize_;
    Matrix4 viewProj_;
    bool drawDebug_{};

    std::vector<Drawable*> geometries_;
    std::vector<BatchInfo> batches_;
    std::vector<LightInfo> lights_;
    /// Per drawable: the lights reaching it, in light order.
    std::unordered_map<Drawable*, std::vector<unsigned>> drawableLights_;

    bool offscreen_{};
    Texture2D* viewportTextures_[2]{};
    unsigned currentViewport_{};
    std::unordered_map<StringHash, Texture2D*> renderTargets_;
    bool debugDrawn_{};
};

}
