#pragma once

#include "engine/graphics/Drawable.h"
#include "engine/math/Color.h"
#include "engine/math/Frustum.h"

namespace Urho3D
{

class Texture;

static const unsigned MAX_CASCADE_SPLITS = 4;

/// Depth offsets that keep lit surfaces from shadowing themselves.
struct BiasParameters
{
    BiasParameters() = default;
    BiasParameters(float constantBias, float slopeScaledBias, float normalOffset = 0.0f)
        : constantBias_(constantBias), slopeScaledBias_(slopeScaledBias), normalOffset_(normalOffset)
    {
    }
    /// Keeps the values in a sane range.
    void Validate();

    float constantBias_{0.0002f};
    float slopeScaledBias_{0.5f};
    float normalOffset_{};
};

/// Far distances of the shadow splits of a directional light; a split of 0 ends the list.
struct CascadeParameters
{
    CascadeParameters() = default;
    CascadeParameters(float split1, float split2, float split3, float split4, float fadeStart,
        float biasAutoAdjust = 1.0f)
        : fadeStart_(fadeStart), biasAutoAdjust_(biasAutoAdjust)
    {
        splits_[0] = split1;
        splits_[1] = split2;
        splits_[2] = split3;
        splits_[3] = split4;
    }
    void Validate();
    /// The far end of the last split used, limited by the camera's far clip.
    float GetShadowRange() const;
    /// Number of splits in use: the leading positive, increasing ones.
    unsigned GetNumSplits() const;

    float splits_[MAX_CASCADE_SPLITS]{1000.0f, 0.0f, 0.0f, 0.0f};
    /// Fraction of the shadow range where the shadow starts to fade out.
    float fadeStart_{0.8f};
    /// How much the depth bias grows with the split's extent.
    float biasAutoAdjust_{1.0f};
};

/// A directional, spot or point light.
class Light : public Drawable
{
    URHO3D_OBJECT(Light, Drawable);

public:
    explicit Light(Context* context);
    ~Light() override;

    void SetLightType(LightType type);
    void SetPerVertex(bool enable) { perVertex_ = enable; }
    void SetColor(const Color& color) { color_ = color; }
    void SetBrightness(float brightness) { brightness_ = brightness; }
    void SetSpecularIntensity(float intensity) { specularIntensity_ = Max(intensity, 0.0f); }
    void SetRange(float range);
    /// Spot cone, in degrees.
    void SetFov(float fov);
    void SetAspectRatio(float aspectRatio);
    /// Distance from the camera where the light begins to fade out toward its draw distance.
    void SetFadeDistance(float distance) { fadeDistance_ = Max(distance, 0.0f); }
    void SetShadowFadeDistance(float distance) { shadowFadeDistance_ = Max(distance, 0.0f); }
    void SetShadowBias(const BiasParameters& parameters);
    void SetShadowCascade(const CascadeParameters& parameters);
    /// Darkness of the shadow: 0 is fully dark, 1 no shadow.
    void SetShadowIntensity(float intensity) { shadowIntensity_ = Clamp(intensity, 0.0f, 1.0f); }
    void SetShadowResolution(float resolution) { shadowResolution_ = Clamp(resolution, 0.125f, 1.0f); }
    void SetRampTexture(Texture* texture);
    void SetShapeTexture(Texture* texture);

    LightType GetLightType() const { return lightType_; }
    bool GetPerVertex() const { return perVertex_; }
    const Color& GetColor() const { return color_; }
    float GetBrightness() const { return brightness_; }
    /// Colour times brightness.
    Color GetEffectiveColor() const { return Color(color_ * brightness_, 1.0f); }
    float GetSpecularIntensity() const { return specularIntensity_; }
    float GetRange() const { return range_; }
    float GetFov() const { return fov_; }
    float GetAspectRatio() const { return aspectRatio_; }
    float GetFadeDistance() const { return fadeDistance_; }
    float GetShadowFadeDistance() const { return shadowFadeDistance_; }
    const BiasParameters& GetShadowBias() const { return shadowBias_; }
    const CascadeParameters& GetShadowCascade() const { return shadowCascade_; }
    float GetShadowIntensity() const { return shadowIntensity_; }
    float GetShadowResolution() const { return shadowResolution_; }
    Texture* GetRampTexture() const { return rampTexture_; }
    Texture* GetShapeTexture() const { return shapeTexture_; }
    /// World-space spot cone.
    Frustum GetFrustum() const;
    /// Direction the light shines in, in world space.
    Vector3 GetDirection() const;
    /// How much of the light is left at a camera distance, after fading toward the draw distance.
    float GetFade(float cameraDistance) const;
    /// Whether the light reaches a world-space box.
    bool IsLit(const BoundingBox& worldBox) const;

    bool SetAttribute(const String& name, const Variant& value) override;
    Variant GetAttribute(const String& name) const override;

protected:
    void OnWorldBoundingBoxUpdate() override;

private:
    LightType lightType_{LIGHT_POINT};
    Color color_;
    float brightness_{1.0f};
    float specularIntensity_{1.0f};
    float range_{10.0f};
    float fov_{30.0f};
    float aspectRatio_{1.0f};
    float fadeDistance_{};
    float shadowFadeDistance_{};
    BiasParameters shadowBias_;
    CascadeParameters shadowCascade_;
    float shadowIntensity_{};
    float shadowResolution_{1.0f};
    SharedPtr<Texture> rampTexture_;
    SharedPtr<Texture> shapeTexture_;
    bool perVertex_{};
};

}
