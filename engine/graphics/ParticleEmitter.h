#pragma once

#include "engine/graphics/BillboardSet.h"

namespace Urho3D
{

class ParticleEffect;

/// Simulation state of one particle; its look lives in the billboard of the same index.
struct Particle
{
    Vector3 velocity_;
    Vector2 size_;
    float timer_{};
    float timeToLive_{};
    float scale_{1.0f};
    float rotationSpeed_{};
    unsigned colorIndex_{};
    unsigned texIndex_{};
};

/// A particle system driven by a ParticleEffect, stepped on its scene's post-update (also headless).
class ParticleEmitter : public BillboardSet
{
    URHO3D_OBJECT(ParticleEmitter, BillboardSet);

public:
    explicit ParticleEmitter(Context* context);
    ~ParticleEmitter() override;

    void SetEffect(ParticleEffect* effect);
    void SetNumParticles(unsigned num);
    /// Starting resets the active/inactive period.
    void SetEmitting(bool enable);
    /// Stops the particles alive and restarts the timers.
    void Reset();
    void RemoveAllParticles();
    void ResetEmissionTimer() { emissionTimer_ = 0.0f; }
    /// Advances emission and the particles by a time step.
    void Update(float timeStep);

    ParticleEffect* GetEffect() const { return effect_; }
    unsigned GetNumParticles() const { return GetNumBillboards(); }
    unsigned GetNumActiveParticles() const;
    bool IsEmitting() const { return emitting_; }

protected:
    void OnSceneSet(Scene* scene) override;

private:
    void HandleScenePostUpdate(StringHash eventType, VariantMap& eventData);
    bool EmitNewParticle();
    void ApplyEffect();

    SharedPtr<ParticleEffect> effect_;
    std::vector<Particle> particles_;
    float emissionTimer_{};
    float periodTimer_{};
    bool emitting_{true};
};

}
