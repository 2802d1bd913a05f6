/*
 * Checks particle effects from their XML description to the particles an emitter keeps alive. The
 * fixture loads one effect and attaches an emitter without assigning the effect, so a test can
 * change it first and then call SetEffect. Time passes only through Run, which updates the scene
 * in small fixed steps. Expected counts come from the emission rate, the lifetime of 1.5 seconds
 * and the limit of 20 particles.
 */
#include "engine/core/Context.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Renderer.h"
#include "engine/resource/XMLFile.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

// Rate, lifetime, speed and direction have equal minimum and maximum, which makes counts and paths
// predictable. Size and rotation speed are the values left to vary.
const char* EFFECT_XML = R"(<particleemitter>
    <numparticles value="20" />
    <updateinvisible enable="true" />
    <relative enable="false" />
    <emittertype value="box" />
    <emittersize value="2 0 2" />
    <direction min="0 1 0" max="0 1 0" />
    <constantforce value="0 -2 0" />
    <activetime value="0" />
    <emissionrate min="10" max="10" />
    <particlesize min="0.5 0.5" max="1 1" />
    <timetolive min="1.5" max="1.5" />
    <velocity min="4" max="4" />
    <rotationspeed min="-30" max="30" />
    <sizedelta add="0.5" mul="1" />
    <colorfade color="1 1 1 1" time="0" />
    <colorfade color="1 0 0 0" time="1.5" />
</particleemitter>)";

class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRendererLibrary(context_);
        effect_ = new ParticleEffect(context_);
        XMLFile file(context_);
        // A fatal failure here ends the setup and keeps the test body from running, so a test does
        // not go on with a half-built fixture.
        ASSERT_TRUE(file.FromString(EFFECT_XML));
        ASSERT_TRUE(effect_->Load(file.GetRoot()));
        scene_ = new Scene(context_);
        scene_->CreateComponent<Octree>();
        node_ = scene_->CreateChild("pe");
        node_->SetPosition(Vector3(0, 5, 0));
        emitter_ = node_->CreateComponent<ParticleEmitter>();
    }

    void Run(float seconds, float step = 0.05f)
    {
        // Half a step is taken off the limit so that rounding in t cannot add or lose an update: 1
        // second in steps of 0.05 runs while t < 0.975, which is 20 updates.
        for (float t = 0.0f; t < seconds - step * 0.5f; t += step)
            scene_->Update(step);
    }

    SharedPtr<Context> context_{new Context()};
    SharedPtr<ParticleEffect> effect_;
    SharedPtr<Scene> scene_;
    Node* node_{};
    ParticleEmitter* emitter_{};
};

TEST_F(ParticleTest, EffectXmlIsRead)
{
    EXPECT_EQ(effect_->GetNumParticles(), 20u);
    EXPECT_TRUE(effect_->GetUpdateInvisible());
    EXPECT_FALSE(effect_->IsRelative());
    EXPECT_EQ(effect_->GetEmitterType(), EMITTER_BOX);
    EXPECT_EQ(effect_->GetEmitterSize(), Vector3(2, 0, 2));
    EXPECT_EQ(effect_->GetConstantForce(), Vector3(0, -2, 0));
    EXPECT_FLOAT_EQ(effect_->GetMinEmissionRate(), 10.0f);
    EXPECT_EQ(effect_->GetMinParticleSize(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(effect_->GetMaxParticleSize(), Vector2(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(effect_->GetMaxTimeToLive(), 1.5f);
    EXPECT_FLOAT_EQ(effect_->GetMinRotationSpeed(), -30.0f);
    EXPECT_FLOAT_EQ(effect_->GetSizeAdd(), 0.5f);
    ASSERT_EQ(effect_->GetColorFrames().size(), 2u);
    EXPECT_EQ(effect_->GetColorFrames()[1].color_, Color(1, 0, 0, 0));
    // Unknown content falls back to the defaults rather than failing.
    XMLFile other(context_);
    ASSERT_TRUE(other.FromString("<particleemitter><emittertype value=\"tornado\" /></particleemitter>"));
    ParticleEffect defaults(context_);
    EXPECT_TRUE(defaults.Load(other.GetRoot()));
    EXPECT_EQ(defaults.GetEmitterType(), EMITTER_SPHERE);
    EXPECT_EQ(defaults.GetNumParticles(), 10u);
}

TEST_F(ParticleTest, EmitsAtTheRateAndParticlesExpire)
{
    emitter_->SetEffect(effect_);
    EXPECT_EQ(emitter_->GetNumParticles(), 20u);
    EXPECT_TRUE(emitter_->IsEmitting());
    Run(1.0f);
    // No particle has reached its 1.5 seconds yet, so the count is just rate times time. The
    // margin of 1 allows for where emissions fall within a step.
    EXPECT_NEAR(static_cast<int>(emitter_->GetNumActiveParticles()), 10, 1);
    // With a life of 1.5 s at 10 per second, about 15 are alive in the steady state.
    Run(2.0f);
    EXPECT_NEAR(static_cast<int>(emitter_->GetNumActiveParticles()), 15, 1);

    // World-space particles rise from the emitter and are slowed by the force; sizes grow.
    for (Billboard& billboard : emitter_->GetBillboards())
    {
        // The list holds a slot for every possible particle, and slots not in use are marked as
        // disabled.
        if (!billboard.enabled_)
            continue;
        // The emitter is at height 5. Starting at speed 4 against a pull of 2, a particle is still
        // 4 * 1.5 - 1.5 * 1.5 = 3.75 above it at the end of its life.
        EXPECT_GT(billboard.position_.y_, 5.0f);
        // The emitter box is 2 wide and the motion is straight up, so x stays within 1 of the
        // centre.
        EXPECT_LE(Abs(billboard.position_.x_), 1.0f + 1e-4f);
        EXPECT_GE(billboard.size_.x_, 0.5f);
    }

    emitter_->SetEmitting(false);
    EXPECT_FALSE(emitter_->IsEmitting());
    // Two seconds is longer than a lifetime, so the particles already in flight run out too.
    Run(2.0f);
    EXPECT_EQ(emitter_->GetNumActiveParticles(), 0u);
}

TEST_F(ParticleTest, StartsStoppedUntilEmittingAndCapsAtTheParticleCount)
{
    emitter_->SetEffect(effect_);
    emitter_->SetEmitting(false);
    Run(1.0f);
    EXPECT_EQ(emitter_->GetNumActiveParticles(), 0u);
    emitter_->SetEmitting(true);
    // The effect is changed after it was assigned, and the emitter must follow. A rate of 100 for
    // one second asks for 100 particles, none of which expires in that time, so the limit of 20
    // decides.
    effect_->SetMinEmissionRate(100.0f);
    effect_->SetMaxEmissionRate(100.0f);
    Run(1.0f);
    EXPECT_EQ(emitter_->GetNumActiveParticles(), 20u);
    emitter_->Reset();
    EXPECT_EQ(emitter_->GetNumActiveParticles(), 0u);
}

TEST_F(ParticleTest, ActiveTimeEndsEmission)
{
    effect_->SetActiveTime(0.5f);
    emitter_->SetEffect(effect_);
    Run(1.0f);
    EXPECT_FALSE(emitter_->IsEmitting());
    // Half a second at 10 per second emits 5, and at 1 second these are still within their
    // lifetime.
    EXPECT_NEAR(static_cast<int>(emitter_->GetNumActiveParticles()), 5, 1);
    // Removed from the scene, the emitter no longer steps.
    SharedPtr<Node> keep(node_);
    node_->Remove();
    unsigned alive = emitter_->GetNumActiveParticles();
    // Five seconds would outlast the particles if the emitter were still updated, so an unchanged
    // count shows that it is not.
    Run(5.0f);
    EXPECT_EQ(emitter_->GetNumActiveParticles(), alive);
}

TEST_F(ParticleTest, ParticlesAreHitByTriangleRays)
{
    // With no emitter extent the particles rise in one column at x = 0 and z = 0, the line that
    // the ray crosses.
    effect_->SetEmitterSize(Vector3::ZERO);
    emitter_->SetEffect(effect_);
    Run(0.5f);
    auto* octree = scene_->GetComponent<Octree>();
    std::vector<RayQueryResult> results;
    // Particles leave 0.1 seconds apart at a speed of at most 4, so neighbours are no more than
    // 0.4 apart, less than the smallest size of 0.5. The column therefore has no gap at height 6.
    RayOctreeQuery query(results, Ray(Vector3(0, 6.0f, -20), Vector3::FORWARD), RAY_TRIANGLE, 100.0f, DRAWABLE_GEOMETRY);
    octree->RaycastSingle(query);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].node_, node_);
}

}
