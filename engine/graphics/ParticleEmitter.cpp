/*
 * Simulates particles on the CPU as billboards: particles_[i] holds motion and age, billboards_[i]
 * the look, and the billboard's enabled_ flag alone marks slot i as alive. After each scene update
 * the handler decides whether to step at all; Update then advances the on/off period, spends
 * emissionTimer_ on new particles and moves the live ones. Slots are reused in place, so both
 * arrays must keep the same length and order. Changes to the billboards are followed by Commit.
 */
#include "engine/graphics/ParticleEmitter.h"

#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/Renderer.h"
#include "engine/math/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneEvents.h"

namespace Urho3D
{

ParticleEmitter::ParticleEmitter(Context* context) : BillboardSet(context)
{
}

ParticleEmitter::~ParticleEmitter() = default;

// Setting the current effect again changes nothing, so live particles carry on. A null effect
// still clears them through Reset, but ApplyEffect then returns early and the old material and
// particle count stay.
void ParticleEmitter::SetEffect(ParticleEffect* effect)
{
    if (effect == effect_)
        return;
    effect_ = effect;
    Reset();
    ApplyEffect();
}

void ParticleEmitter::ApplyEffect()
{
    if (!effect_)
        return;
    SetMaterial(effect_->GetMaterial());
    SetNumParticles(effect_->GetNumParticles());
    relative_ = effect_->IsRelative();
    scaled_ = effect_->IsScaled();
    sorted_ = effect_->IsSorted();
    Commit();
}

void ParticleEmitter::SetNumParticles(unsigned num)
{
    SetNumBillboards(num);
    // Sized from billboards_ rather than num, so the two arrays match whatever count the base
    // class settled on.
    particles_.resize(billboards_.size());
}

void ParticleEmitter::SetEmitting(bool enable)
{
    if (enable == emitting_)
        return;
    emitting_ = enable;
    periodTimer_ = 0.0f;
}

void ParticleEmitter::Reset()
{
    RemoveAllParticles();
    emissionTimer_ = 0.0f;
    periodTimer_ = 0.0f;
}

void ParticleEmitter::RemoveAllParticles()
{
    for (Billboard& billboard : billboards_)
        billboard.enabled_ = false;
    Commit();
}

unsigned ParticleEmitter::GetNumActiveParticles() const
{
    unsigned count = 0;
    for (const Billboard& billboard : billboards_)
        count += billboard.enabled_ ? 1u : 0u;
    return count;
}

void ParticleEmitter::OnSceneSet(Scene* scene)
{
    BillboardSet::OnSceneSet(scene);
    UnsubscribeFromEvent(E_SCENEPOSTUPDATE);
    if (scene)
        SubscribeToEvent(scene, E_SCENEPOSTUPDATE, URHO3D_HANDLER(ParticleEmitter, HandleScenePostUpdate));
}

void ParticleEmitter::HandleScenePostUpdate(StringHash, VariantMap& eventData)
{
    if (!effect_ || !IsEnabledEffective())
        return;
    // An emitter out of sight need not move, unless the effect asks for it; without views (headless) nothing
    // is ever in sight, so it always moves.
    Renderer* renderer = GetSubsystem<Renderer>();
    bool anyViewRendered = renderer && renderer->GetFrameNumber() > 0;
    if (!effect_->GetUpdateInvisible() && anyViewRendered && !IsInView())
        return;
    Update(eventData[ScenePostUpdate::P_TIMESTEP].GetFloat());
}

void ParticleEmitter::Update(float timeStep)
{
    if (!effect_ || timeStep <= 0.0f)
        return;
    if (particles_.size() != billboards_.size())
        particles_.resize(billboards_.size());

    float activeTime = effect_->GetActiveTime();
    float inactiveTime = effect_->GetInactiveTime();
    // With an active time of 0 the period never runs and emission goes on until SetEmitting stops
    // it. With an inactive time of 0 the emitter goes off once and stays off.
    if (emitting_ && activeTime > 0.0f)
    {
        periodTimer_ += timeStep;
        if (periodTimer_ >= activeTime)
        {
            emitting_ = false;
            // The overshoot is carried into the next phase: with an active time of 2, a timer at
            // 1.9 and a step of 0.2 give 2.1, so the pause starts at 0.1.
            periodTimer_ -= activeTime;
        }
    }
    else if (!emitting_ && inactiveTime > 0.0f && activeTime > 0.0f)
    {
        periodTimer_ += timeStep;
        if (periodTimer_ >= inactiveTime)
        {
            emitting_ = true;
            periodTimer_ -= inactiveTime;
        }
    }

    if (emitting_)
    {
        emissionTimer_ += timeStep;
        float intervalMin = 1.0f / effect_->GetMaxEmissionRate();
        float intervalMax = 1.0f / effect_->GetMinEmissionRate();
        // Each particle pays its interval from the timer; a small tolerance keeps steps that add up to a
        // whole interval from losing a particle to rounding.
        while (emissionTimer_ > 0.0f)
        {
            // Drawn anew for each particle, between the shortest interval (highest rate) and the
            // longest. With both rates at 10 and a timer of 0.25, two particles are emitted and
            // 0.05 is kept for the next step.
            float interval = Lerp(intervalMin, intervalMax, Random(1.0f));
            if (emissionTimer_ + interval * 0.001f < interval)
                break;
            emissionTimer_ -= interval;
            if (!EmitNewParticle())
            {
                // All slots are taken, so this particle is dropped although its interval is paid.
                // The tolerance can leave the timer just under zero, hence the clamp.
                emissionTimer_ = Max(emissionTimer_, 0.0f);
                break;
            }
        }
    }

    const Vector3& constantForce = effect_->GetConstantForce();
    float dampingForce = effect_->GetDampingForce();
    float sizeAdd = effect_->GetSizeAdd();
    float sizeMul = effect_->GetSizeMul();
    const std::vector<ColorFrame>& colorFrames = effect_->GetColorFrames();
    const std::vector<TextureFrame>& textureFrames = effect_->GetTextureFrames();
    Node* node = GetNode();
    Vector3 force = constantForce;
    // Relative particles are kept in the node's space, so the world-space force is turned into it
    // to keep pulling the same way when the node rotates.
    if (relative_ && node)
        force = node->GetWorldRotation().Inverse() * constantForce;

    bool changed = false;
    for (unsigned i = 0; i < particles_.size(); ++i)
    {
        Billboard& billboard = billboards_[i];
        if (!billboard.enabled_)
            continue;
        Particle& particle = particles_[i];
        // Set before the expiry test, because switching a billboard off must be committed too.
        // Particles emitted above are already enabled and get this whole step as well.
        changed = true;
        particle.timer_ += timeStep;
        if (particle.timer_ >= particle.timeToLive_)
        {
            billboard.enabled_ = false;
            continue;
        }
        particle.velocity_ += force * timeStep;
        if (dampingForce != 0.0f)
            particle.velocity_ += particle.velocity_ * (-dampingForce * timeStep);
        billboard.position_ += particle.velocity_ * timeStep;
        billboard.rotation_ += particle.rotationSpeed_ * timeStep;
        if (sizeAdd != 0.0f || sizeMul != 1.0f)
        {
            // The addition comes first and cannot take the scale below zero; the multiplier is a
            // growth rate per second, so sizeMul 2 with a step of 0.1 scales by 1.1.
            particle.scale_ = Max(particle.scale_ + sizeAdd * timeStep, 0.0f);
            if (sizeMul != 1.0f)
                particle.scale_ *= (sizeMul - 1.0f) * timeStep + 1.0f;
            billboard.size_ = particle.size_ * particle.scale_;
        }
        while (particle.colorIndex_ + 1 < colorFrames.size() && particle.timer_ >= colorFrames[particle.colorIndex_ + 1].time_)
            ++particle.colorIndex_;
        if (particle.colorIndex_ + 1 < colorFrames.size())
            billboard.color_ = colorFrames[particle.colorIndex_].Interpolate(colorFrames[particle.colorIndex_ + 1], particle.timer_);
        else
            billboard.color_ = colorFrames[particle.colorIndex_].color_;
        while (particle.texIndex_ + 1 < textureFrames.size() && particle.timer_ >= textureFrames[particle.texIndex_ + 1].time_)
            billboard.uv_ = textureFrames[++particle.texIndex_].uv_;
    }
    if (changed)
        Commit();
}

bool ParticleEmitter::EmitNewParticle()
{
    // The lowest free slot is taken. Update has matched the array sizes before calling, which
    // makes the index valid for particles_ too.
    unsigned index = 0;
    while (index < billboards_.size() && billboards_[index].enabled_)
        ++index;
    if (index >= billboards_.size())
        return false;

    const Vector3& emitterSize = effect_->GetEmitterSize();
    Vector3 startPosition;
    switch (effect_->GetEmitterType())
    {
    case EMITTER_BOX:
        startPosition = Vector3(Random(emitterSize.x_) - emitterSize.x_ * 0.5f,
            Random(emitterSize.y_) - emitterSize.y_ * 0.5f, Random(emitterSize.z_) - emitterSize.z_ * 0.5f);
        break;
    case EMITTER_SPHEREVOLUME:
    case EMITTER_CYLINDER:
    case EMITTER_RING:
    case EMITTER_SPHERE:
    default:
    {
        Vector3 direction(Random(2.0f) - 1.0f, Random(2.0f) - 1.0f, Random(2.0f) - 1.0f);
        direction.Normalize();
        float radius = effect_->GetEmitterType() == EMITTER_SPHERE ? 1.0f : Random(1.0f);
        // emitterSize acts as the diameter per axis: a size of 4 puts points at most 2 from the
        // centre. A radius factor of 1 keeps EMITTER_SPHERE on the surface, while a random one
        // fills the inside.
        startPosition = emitterSize * direction * 0.5f * radius;
        break;
    }
    }

    Vector3 direction = effect_->GetRandomDirection().Normalized();
    Particle& particle = particles_[index];
    particle.timer_ = 0.0f;
    particle.timeToLive_ = effect_->GetRandomTimeToLive();
    particle.scale_ = 1.0f;
    particle.rotationSpeed_ = effect_->GetRandomRotationSpeed();
    particle.colorIndex_ = 0;
    particle.texIndex_ = 0;
    particle.size_ = effect_->GetRandomSize();
    particle.velocity_ = direction * effect_->GetRandomVelocity();

    Node* node = GetNode();
    if (!relative_ && node)
    {
        startPosition = node->GetWorldTransform() * startPosition;
        // Rotation only: the node's translation must not leak into a velocity, and its scale
        // leaves the speed alone.
        particle.velocity_ = node->GetWorldRotation() * particle.velocity_;
    }

    Billboard& billboard = billboards_[index];
    billboard.position_ = startPosition;
    billboard.size_ = particle.size_;
    billboard.rotation_ = effect_->GetRandomRotation();
    billboard.color_ = effect_->GetColorFrames().front().color_;
    billboard.uv_ = effect_->GetTextureFrames().empty() ? Rect(0.0f, 0.0f, 1.0f, 1.0f) : effect_->GetTextureFrames().front().uv_;
    billboard.enabled_ = true;
    return true;
}

}
