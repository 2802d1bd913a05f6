#pragma once

#include "engine/core/Object.h"
#include "engine/graphics/Drawable.h"
#include "engine/graphics/RenderPath.h"
#include "engine/graphics/ShaderVariation.h"
#include "engine/graphics/Technique.h"
#include "engine/math/BoundingBox.h"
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
class ShaderVariation;
class VertexBuffer;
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
    /// Index of the drawable's light list, M_MAX_UNSIGNED when no light reaches it.
    unsigned lights_{M_MAX_UNSIGNED};
};

/// The shaders of one pass with one set of defines, looked up once and kept.
struct ShaderEntry
{
    SharedPtr<Pass> pass_;
    SharedPtr<ShaderVariation> vertexShader_;
    SharedPtr<ShaderVariation> pixelShader_;
    /// The vertex shader reading the model transform from the instance buffer; null when it cannot.
    SharedPtr<ShaderVariation> instancedVertexShader_;
    /// Sorts draws by program.
    unsigned id_{};
};

/// One draw of a pass: the batch, its shaders, the light and whether ambient light is added.
struct DrawItem
{
    const BatchInfo* batch_{};
    Pass* pass_{};
    const ShaderEntry* shaders_{};
    const LightInfo* light_{};
    bool ambient_{};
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
    void CollectBatches();
    void RenderShadowMaps();
    /// Plans the light's splits, then draws those with receivers and casters into one map.
    void RenderShadowMap(LightInfo& info, unsigned& shadowIndex);
    /// Width of a split's light-space box, which the depth bias is scaled by.
    float SplitExtent(float nearSplit, float farSplit, const Vector3& direction, const Matrix3x4& cameraTransform) const;
    void ExecuteRenderPath();
    void AllocateTargets();
    bool HasPassBatches(unsigned passIndex) const;

    void RunClear(const RenderPathCommand& command);
    void RunScenePass(const RenderPathCommand& command);
    void RunForwardLights(const RenderPathCommand& command);
    void RunQuad(const RenderPathCommand& command);
    void DrawDebugGeometry();
    void BlitToDestination();

    /// Binds the command's output; writing to "viewport" while reading it swaps the ping-pong buffers.
    void SetOutput(const RenderPathCommand& command, bool readsViewport);
    Texture* FindTexture(const String& name);
    Texture2D* FindRenderTarget(StringHash name) const;
    ShaderVariation* GetQuadShader(ShaderType type, const String& name, const String& defines);
    Technique* GetTechnique(const BatchInfo& batch) const;
    /// The batch of one source with its material (or the default one) and technique filled in.
    BatchInfo MakeBatch(Drawable* drawable, const SourceBatch& source) const;
    /// The shaders of a batch in a pass, from the cache.
    const ShaderEntry* GetShaders(const BatchInfo& batch, Pass* pass, const LightInfo* light, bool ambient);
    void AddItem(const BatchInfo& batch, Pass* pass, const LightInfo* light, bool ambient);
    /// Program, material and geometry order, so that state changes are few and equal draws meet.
    void SortItemsByState();
    /// Draws the items in order; with instancing runs of equal static batches become one draw.
    void DrawItems(bool instancing);
    void DrawGroup(const DrawItem& item, unsigned instanceStart, unsigned instanceCount);
    /// Items drawn as one instanced draw.
    static bool CanInstance(const DrawItem& item);
    static bool SameGroup(const DrawItem& lhs, const DrawItem& rhs);
    /// Bounds of everything that casts shadows, to limit how far toward the light casters are looked for.
    void UpdateCasterBounds();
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
    std::vector<Drawable*> queryResult_;
    std::vector<Drawable*> sortedLights_;
    std::vector<BatchInfo> batches_;
    /// One cascade split of the light being drawn: its light-space projection and casters.
    struct ShadowSplit
    {
        Matrix4 viewProj_;
        float biasScale_{1.0f};
        std::vector<BatchInfo> batches_;
        bool drawn_{};
        unsigned cell_{};
    };
    ShadowSplit shadowSplits_[4];
    std::vector<LightInfo> lights_;
    unsigned numLights_{};
    /// Per visible drawable (by its view index): the lights reaching it, in light order.
    std::vector<std::vector<unsigned>> lightLists_;
    unsigned viewStamp_{};
    BoundingBox casterBounds_;
    float geometryMinZ_{};
    float geometryMaxZ_{};

    struct ShaderKey
    {
        Pass* pass_;
        unsigned vsDefines_;
        unsigned psDefines_;
        unsigned flags_;
        bool operator==(const ShaderKey& rhs) const
        {
            return pass_ == rhs.pass_ && vsDefines_ == rhs.vsDefines_ && psDefines_ == rhs.psDefines_ &&
                flags_ == rhs.flags_;
        }
    };
    struct ShaderKeyHash
    {
        size_t operator()(const ShaderKey& key) const noexcept
        {
            return std::hash<const void*>()(key.pass_) ^ (static_cast<size_t>(key.vsDefines_) * 31u) ^
                (static_cast<size_t>(key.psDefines_) * 131u) ^ (static_cast<size_t>(key.flags_) << 20);
        }
    };
    std::unordered_map<ShaderKey, ShaderEntry, ShaderKeyHash> shaderCache_;

    std::vector<DrawItem> items_;
    std::vector<DrawItem> alphaItems_;
    std::vector<float> instanceData_;
    std::vector<unsigned> groupStarts_;
    SharedPtr<VertexBuffer> instanceBuffer_;
    const Material* lastMaterial_{};
    const LightInfo* lastLight_{};
    bool lastLightSet_{};

    bool offscreen_{};
    Texture2D* viewportTextures_[2]{};
    unsigned currentViewport_{};
    std::vector<std::pair<StringHash, Texture2D*>> renderTargets_;
    struct QuadShaderKey
    {
        ShaderType type_;
        unsigned name_;
        unsigned defines_;
    };
    /// Shaders of the post-process steps, found once by name and defines.
    std::vector<std::pair<QuadShaderKey, SharedPtr<ShaderVariation>>> quadShaders_;
    bool debugDrawn_{};
    /// The command that writes its result to the window instead of the viewport texture; none: copied at the end.
    unsigned windowCommand_{M_MAX_UNSIGNED};
    unsigned currentCommand_{M_MAX_UNSIGNED};
};

}
