#pragma once

#include "engine/core/Object.h"
#include "engine/graphics/Drawable.h"
#include "engine/graphics/GraphicsDefs.h"

#include <map>
#include <vector>

namespace Urho3D
{

class Geometry;
class Material;
class RenderPath;
class Texture2D;
class View;
class Viewport;
class XMLFile;
class Zone;

/// Draws the viewports each frame: culling, lights and shadows, the render path's passes and post-processing.
/// Exists headless too, where its settings work and Render draws nothing.
class Renderer : public Object
{
    URHO3D_OBJECT(Renderer, Object);

public:
    explicit Renderer(Context* context);
    ~Renderer() override;

    void SetNumViewports(unsigned num);
    void SetViewport(unsigned index, Viewport* viewport);
    void SetDefaultRenderPath(RenderPath* renderPath);
    void SetDefaultRenderPath(XMLFile* file);

    /// 0 (low) to 2 (high): lower qualities leave out the largest levels of mipmapped textures. A change
    /// reloads the textures loaded from files.
    void SetTextureQuality(int quality);
    /// 0 (low) to 2 (high): picks each material's technique.
    void SetMaterialQuality(int quality);
    void SetSpecularLighting(bool enable) { specularLighting_ = enable; }
    void SetDrawShadows(bool enable) { drawShadows_ = enable; }
    /// Edge of one shadow split in texels; rounded to a power of two.
    void SetShadowMapSize(int size);
    void SetShadowQuality(ShadowQuality quality);
    void SetShadowSoftness(float softness) { shadowSoftness_ = Clamp(softness, 0.0f, 4.0f); }
    void SetMaxOccluderTriangles(int triangles) { maxOccluderTriangles_ = Max(triangles, 0); }
    void SetDynamicInstancing(bool enable) { dynamicInstancing_ = enable; }
    void SetHDRRendering(bool enable) { hdrRendering_ = enable; }

    unsigned GetNumViewports() const { return static_cast<unsigned>(viewports_.size()); }
    Viewport* GetViewport(unsigned index) const;
    RenderPath* GetDefaultRenderPath() const;
    int GetTextureQuality() const { return textureQuality_; }
    int GetMaterialQuality() const { return materialQuality_; }
    bool GetSpecularLighting() const { return specularLighting_; }
    bool GetDrawShadows() const { return drawShadows_; }
    int GetShadowMapSize() const { return shadowMapSize_; }
    ShadowQuality GetShadowQuality() const { return shadowQuality_; }
    float GetShadowSoftness() const { return shadowSoftness_; }
    int GetMaxOccluderTriangles() const { return maxOccluderTriangles_; }
    bool GetDynamicInstancing() const { return dynamicInstancing_; }
    bool GetHDRRendering() const { return hdrRendering_; }
    /// The zone of views whose camera lies in no zone of the scene.
    Zone* GetDefaultZone() const { return defaultZone_; }
    /// Used for batches without a material.
    Material* GetDefaultMaterial() const;
    /// Frames rendered so far; 0 until the first.
    unsigned GetFrameNumber() const { return frameNumber_; }
    const FrameInfo& GetFrameInfo() const { return frame_; }
    /// Primitives drawn in the last frame.
    unsigned GetNumPrimitives() const { return numPrimitives_; }
    unsigned GetNumBatches() const { return numBatches_; }

    /// Renders every viewport into the current frame. Graphics::BeginFrame comes before, EndFrame after.
    void Render();
    /// Time step of the frame being rendered.
    void SetFrameTimeStep(float timeStep) { frameTimeStep_ = timeStep; }

    // Shared GPU resources of the views.
    /// A colour target of the size and format, the same one on every call with the same key.
    Texture2D* GetScreenBuffer(int width, int height, unsigned format, bool filtered, unsigned key);
    /// A depth texture for a light's shadow map.
    Texture2D* GetShadowMap(int width, int height, unsigned index);
    /// A quad covering the render target in normalised device coordinates.
    Geometry* GetQuadGeometry();

private:
    void ReloadTextures();
    void HandleRenderUpdate(StringHash eventType, VariantMap& eventData);

    std::vector<SharedPtr<Viewport>> viewports_;
    SharedPtr<View> view_;
    mutable SharedPtr<RenderPath> defaultRenderPath_;
    SharedPtr<Zone> defaultZone_;
    mutable SharedPtr<Material> defaultMaterial_;
    std::map<unsigned long long, SharedPtr<Texture2D>> screenBuffers_;
    std::map<unsigned long long, SharedPtr<Texture2D>> shadowMaps_;
    SharedPtr<Geometry> quadGeometry_;
    FrameInfo frame_;
    unsigned frameNumber_{};
    float frameTimeStep_{};
    unsigned numPrimitives_{};
    unsigned numBatches_{};
    int textureQuality_{QUALITY_HIGH};
    int materialQuality_{QUALITY_HIGH};
    bool specularLighting_{true};
    bool drawShadows_{true};
    int shadowMapSize_{1024};
    ShadowQuality shadowQuality_{SHADOWQUALITY_PCF_16BIT};
    float shadowSoftness_{1.0f};
    int maxOccluderTriangles_{5000};
    bool dynamicInstancing_{true};
    bool hdrRendering_{};
};

}

namespace Urho3D
{

/// Registers the factories of the drawable components and the particle effect resource.
void RegisterRendererLibrary(Context* context);

}
