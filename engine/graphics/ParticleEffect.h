/*
 * Holds the parameters of a particle effect as a resource: ranges for the random draws, emission
 * timing, and colour and texture frames over a particle's life. Values come from XML through
 * BeginLoad, Load and EndLoad, or from the setters, and users read them through the getters or the
 * random draws. Several setters clamp their input, but none compares the minimum of a range with
 * its maximum. The member initialisers double as the defaults that a reload returns to.
 */
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/resource/Resource.h"

#include <vector>

namespace Urho3D
{

class Material;
class XMLElement;

enum EmitterType
{
    EMITTER_SPHERE = 0,
    EMITTER_BOX,
    EMITTER_SPHEREVOLUME,
    EMITTER_CYLINDER,
    EMITTER_RING
};

/// A colour a particle reaches at a time of its life.
struct ColorFrame
{
    ColorFrame() = default;
    // The default time of 0 lets a lone colour stand as a complete one-frame list.
    ColorFrame(const Color& color, float time = 0.0f) : color_(color), time_(time) {}
    /// Colour between this frame and the next at a time.
    Color Interpolate(const ColorFrame& next, float time) const;

    Color color_;
    float time_{};
};

/// A texture rectangle a particle shows from a time of its life.
struct TextureFrame
{
    // Covers the whole texture unless set otherwise.
    Rect uv_{0.0f, 0.0f, 1.0f, 1.0f};
    float time_{};
};

/// Parameters of a particle system, from the engine's particle effect XML (root "particleemitter").
class ParticleEffect : public Resource
{
    URHO3D_OBJECT(ParticleEffect, Resource);

public:
    explicit ParticleEffect(Context* context);
    ~ParticleEffect() override;

    // Returns false if the XML cannot be parsed or its root is not "particleemitter".
    bool BeginLoad(Deserializer& source) override;
    // Call after BeginLoad: it fetches the material if its name is known but the pointer is still
    // null.
    bool EndLoad() override;
    // Replaces the whole parameter set, not just what the element mentions: anything absent goes
    // back to its default. Returns false only for a null element.
    bool Load(const XMLElement& source);

    void SetMaterial(Material* material);
    // At least one particle is kept, so 0 becomes 1.
    void SetNumParticles(unsigned num) { numParticles_ = Max(num, 1u); }
    void SetUpdateInvisible(bool enable) { updateInvisible_ = enable; }
    void SetRelative(bool enable) { relative_ = enable; }
    void SetScaled(bool enable) { scaled_ = enable; }
    void SetSorted(bool enable) { sorted_ = enable; }
    void SetEmitterType(EmitterType type) { emitterType_ = type; }
    // A full extent rather than a radius; Load doubles an "emitterradius" before storing it here.
    void SetEmitterSize(const Vector3& size) { emitterSize_ = size; }
    void SetMinDirection(const Vector3& direction) { directionMin_ = direction; }
    void SetMaxDirection(const Vector3& direction) { directionMax_ = direction; }
    void SetConstantForce(const Vector3& force) { constantForce_ = force; }
    void SetDampingForce(float force) { dampingForce_ = force; }
    // Negative times become 0, as they also do for the inactive time.
    void SetActiveTime(float time) { activeTime_ = Max(time, 0.0f); }
    void SetInactiveTime(float time) { inactiveTime_ = Max(time, 0.0f); }
    // The floor keeps both rates above zero, so that Load can turn them into intervals with 1 /
    // rate. At 0.01 the longest interval is 100.
    void SetMinEmissionRate(float rate) { emissionRateMin_ = Max(rate, MIN_EMISSION_RATE); }
    void SetMaxEmissionRate(float rate) { emissionRateMax_ = Max(rate, MIN_EMISSION_RATE); }
    void SetMinParticleSize(const Vector2& size) { sizeMin_ = size; }
    void SetMaxParticleSize(const Vector2& size) { sizeMax_ = size; }
    // Clamps to 0 or more, but does not raise the maximum if it is now the smaller one. A caller
    // changing both ends has to set both.
    void SetMinTimeToLive(float time) { timeToLiveMin_ = Max(time, 0.0f); }
    void SetMaxTimeToLive(float time) { timeToLiveMax_ = Max(time, 0.0f); }
    void SetMinVelocity(float velocity) { velocityMin_ = velocity; }
    void SetMaxVelocity(float velocity) { velocityMax_ = velocity; }
    void SetMinRotation(float rotation) { rotationMin_ = rotation; }
    void SetMaxRotation(float rotation) { rotationMax_ = rotation; }
    void SetMinRotationSpeed(float speed) { rotationSpeedMin_ = speed; }
    void SetMaxRotationSpeed(float speed) { rotationSpeedMax_ = speed; }
    void SetSizeAdd(float add) { sizeAdd_ = add; }
    void SetSizeMul(float mul) { sizeMul_ = mul; }
    // Stores a copy sorted by time; an empty list is replaced by a single white frame.
    void SetColorFrames(const std::vector<ColorFrame>& frames);
    void SetTextureFrames(const std::vector<TextureFrame>& frames) { textureFrames_ = frames; }

    // A plain pointer to the material the effect holds, or null if none is set. Keep a SharedPtr
    // to use it beyond the life of this effect or past a change of material.
    Material* GetMaterial() const { return material_; }
    unsigned GetNumParticles() const { return numParticles_; }
    bool GetUpdateInvisible() const { return updateInvisible_; }
    bool IsRelative() const { return relative_; }
    bool IsScaled() const { return scaled_; }
    bool IsSorted() const { return sorted_; }
    EmitterType GetEmitterType() const { return emitterType_; }
    const Vector3& GetEmitterSize() const { return emitterSize_; }
    const Vector3& GetMinDirection() const { return directionMin_; }
    const Vector3& GetMaxDirection() const { return directionMax_; }
    const Vector3& GetConstantForce() const { return constantForce_; }
    float GetDampingForce() const { return dampingForce_; }
    float GetActiveTime() const { return activeTime_; }
    float GetInactiveTime() const { return inactiveTime_; }
    float GetMinEmissionRate() const { return emissionRateMin_; }
    float GetMaxEmissionRate() const { return emissionRateMax_; }
    const Vector2& GetMinParticleSize() const { return sizeMin_; }
    const Vector2& GetMaxParticleSize() const { return sizeMax_; }
    float GetMinTimeToLive() const { return timeToLiveMin_; }
    float GetMaxTimeToLive() const { return timeToLiveMax_; }
    float GetMinVelocity() const { return velocityMin_; }
    float GetMaxVelocity() const { return velocityMax_; }
    float GetMinRotation() const { return rotationMin_; }
    float GetMaxRotation() const { return rotationMax_; }
    float GetMinRotationSpeed() const { return rotationSpeedMin_; }
    float GetMaxRotationSpeed() const { return rotationSpeedMax_; }
    float GetSizeAdd() const { return sizeAdd_; }
    float GetSizeMul() const { return sizeMul_; }
    // Has at least one frame and is in time order, so the first element can be read without a
    // check. The reference shows later changes to the effect, and elements taken from it do not
    // survive a reload.
    const std::vector<ColorFrame>& GetColorFrames() const { return colorFrames_; }
    // Empty by default, unlike the colour frames, so check before reading an element.
    const std::vector<TextureFrame>& GetTextureFrames() const { return textureFrames_; }

    // Random draws within the ranges.
    Vector3 GetRandomDirection() const;
    // Width and height come from one shared draw and so keep in step; GetRandomDirection draws
    // each axis on its own.
    Vector2 GetRandomSize() const;
    float GetRandomVelocity() const;
    float GetRandomTimeToLive() const;
    float GetRandomRotationSpeed() const;
    float GetRandomRotation() const;

    // In the same unit as the rates it limits; the setters apply it to both ends.
    static constexpr float MIN_EMISSION_RATE = 0.01f;

private:
    // Copies each default from a newly built effect, so a parameter added below needs a line there
    // as well.
    void ResetToDefaults();

    // Shares ownership, which keeps the material alive as long as the effect refers to it.
    SharedPtr<Material> material_;
    // Kept even when no material was obtained, as it is all EndLoad has to try again with.
    String materialName_;
    unsigned numParticles_{10};
    bool updateInvisible_{};
    bool relative_{true};
    bool scaled_{true};
    bool sorted_{};
    EmitterType emitterType_{EMITTER_SPHERE};
    Vector3 emitterSize_{Vector3::ZERO};
    // Together with directionMax_ this spans a cube around the origin, so by default particles can
    // head any way.
    Vector3 directionMin_{-1.0f, -1.0f, -1.0f};
    Vector3 directionMax_{1.0f, 1.0f, 1.0f};
    Vector3 constantForce_{Vector3::ZERO};
    float dampingForce_{};
    float activeTime_{};
    float inactiveTime_{};
    // Equal ends make the default rate a steady 10, the same as an interval of 0.1.
    float emissionRateMin_{10.0f};
    float emissionRateMax_{10.0f};
    Vector2 sizeMin_{0.1f, 0.1f};
    Vector2 sizeMax_{0.1f, 0.1f};
    float timeToLiveMin_{1.0f};
    float timeToLiveMax_{1.0f};
    float velocityMin_{1.0f};
    float velocityMax_{1.0f};
    float rotationMin_{};
    float rotationMax_{};
    float rotationSpeedMin_{};
    float rotationSpeedMax_{};
    // An added 0 and a factor of 1 are the neutral values, so by default neither changes a size.
    float sizeAdd_{};
    float sizeMul_{1.0f};
    // Starts with one white frame, which meets the rule that the list is not empty before anything
    // is loaded or set.
    std::vector<ColorFrame> colorFrames_{ColorFrame(Color::WHITE)};
    std::vector<TextureFrame> textureFrames_;
};

}
