/*
 * Checks animations that change node attributes as scene time passes. A value animation holds key
 * frames, an object animation ties it to an attribute name with a wrap mode and speed, and
 * Scene::Update moves the time of the nodes playing it. The fixture's Grow helper builds such a
 * chain for the scale, so with rate 1 and a start at 1 the expected scale is 1 plus the time
 * within the loop. The last test asks a value animation directly, without a scene.
 */
#include "engine/math/Color.h"
#include "engine/scene/ObjectAnimation.h"
#include "engine/scene/ValueAnimation.h"
#include "scene_TestTypes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Urho3D;

namespace
{

class SceneAnimation : public ::testing::Test
{
protected:
    SharedPtr<Context> context_{new Context()};
    // Declared after the context and so destroyed before it, while the context is still there for
    // the scene's nodes.
    std::unique_ptr<Scene> scene_{new Scene(context_)};
    // Owned by the scene. A test that removes the node needs a shared pointer of its own to go on
    // using it.
    Node* node_ = scene_->CreateChild("grower");

    /// The growth animation: from the node's scale at 0 s to 1000 s later grown by the rate per second.
    void Grow(float rate, WrapMode wrapMode = WM_LOOP, float speed = 1.0f)
    {
        SharedPtr<ValueAnimation> valueAnimation(new ValueAnimation(context_));
        valueAnimation->SetInterpolationMethod(IM_LINEAR);
        // The starting scale is read once, at this moment, so a test that wants another start has
        // to set the scale before calling Grow.
        Vector3 scale = node_->GetScale();
        valueAnimation->SetKeyFrame(0.0f, scale);
        // With rate 1 and a starting scale of 1 the last key is 1 + 1 * 1000 = 1001.
        valueAnimation->SetKeyFrame(1000.0f, scale + Vector3::ONE * (rate * 1000.0f));
        SharedPtr<ObjectAnimation> objectAnimation(new ObjectAnimation(context_));
        objectAnimation->AddAttributeAnimation("Scale", valueAnimation, wrapMode, speed);
        node_->SetObjectAnimation(objectAnimation);
    }
};

TEST_F(SceneAnimation, ScaleGrowsLinearlyAndStartsAgainAfterItsLoop)
{
    Grow(1.0f);
    struct Step
    {
        float step;
        float expectedScale;
    };
    // Steps add up: 250, 500, 999.5, then past the end of the loop.
    const Step steps[] = {{250.0f, 251.0f}, {250.0f, 501.0f}, {499.5f, 1000.5f}, {0.5f, 1.0f}, {250.0f, 251.0f},
        {1000.0f, 251.0f}, {1500.0f, 751.0f}};
    // The total time decides the scale. 250 + 250 + 499.5 is 999.5 and gives 1000.5; another 0.5
    // reaches 1000, which counts as 0 of the next loop and gives 1. From 250 a step of 1000 is one
    // full loop and stays at 251, and a step of 1500 leads to 1750, which is 750 in the loop and
    // gives 751.
    for (const Step& s : steps)
    {
        scene_->Update(s.step);
        EXPECT_TRUE(node_->GetScale().Equals(Vector3::ONE * s.expectedScale, 1e-2f))
            << node_->GetScale().ToString().CString() << " expected " << s.expectedScale;
    }

    // Small frame steps follow the same line.
    node_->SetAttributeAnimationTime("Scale", 0.0f);
    // 600 steps of 1/60 s make 10 s, so the scale is 1 + 10. Rounding adds up over the steps,
    // hence the tolerance.
    for (int i = 0; i < 600; ++i)
        scene_->Update(1.0f / 60.0f);
    EXPECT_NEAR(node_->GetScale().x_, 11.0f, 1e-2f);
}

TEST_F(SceneAnimation, WrapModesAndSpeed)
{
    struct Case
    {
        WrapMode wrapMode;
        float speed;
        float expectedAfter1250;
        float expectedAfter2000;
    };
    // Speed scales the time before it is wrapped: 1250 s at speed 2 is 2500, or 500 in the loop,
    // which gives 501; at speed 0.5 it is 625 and gives 626. After 2000 s the looping cases are
    // back at a multiple of 1000 and so at 1. The clamped case writes its last key again, while
    // the one-shot case keeps the 7 set by hand.
    const Case cases[] = {
        {WM_LOOP, 1.0f, 251.0f, 1.0f},
        {WM_ONCE, 1.0f, 1001.0f, 7.0f},
        {WM_CLAMP, 1.0f, 1001.0f, 1001.0f},
        {WM_LOOP, 2.0f, 501.0f, 1.0f},
        {WM_LOOP, 0.5f, 626.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        // The old animation goes first and the scale is reset before Grow reads it. Otherwise the
        // case after the one-shot animation would start growing from 7.
        node_->SetObjectAnimation(nullptr);
        node_->SetScale(1.0f);
        Grow(1.0f, c.wrapMode, c.speed);
        scene_->Update(1250.0f);
        EXPECT_NEAR(node_->GetScale().x_, c.expectedAfter1250, 1e-2f) << c.wrapMode << " " << c.speed;
        // Once finished, a one-shot animation leaves the attribute alone.
        node_->SetScale(7.0f);
        // Brings the total to 2000 s. Modes that are still playing overwrite the scale that was
        // just set by hand.
        scene_->Update(750.0f);
        EXPECT_NEAR(node_->GetScale().x_, c.expectedAfter2000, 1e-2f) << c.wrapMode << " " << c.speed;
    }
}

TEST_F(SceneAnimation, RunsOnlyInASceneAndWhileEnabled)
{
    Grow(1.0f);
    // Removing the node gives up the scene's reference, so this one keeps it alive until it is
    // added again.
    SharedPtr<Node> held(node_);
    node_->Remove();
    scene_->Update(100.0f);
    // 100 s passed while the node was outside the scene, and its scale did not move.
    EXPECT_EQ(node_->GetScale(), Vector3::ONE);

    scene_->AddChild(node_);
    node_->SetAnimationEnabled(false);
    scene_->Update(100.0f);
    EXPECT_EQ(node_->GetScale(), Vector3::ONE);
    node_->SetAnimationEnabled(true);
    scene_->Update(100.0f);
    // Only the last 100 s count: 1 + 100 = 101. The time spent outside the scene or disabled is
    // not made up for.
    EXPECT_NEAR(node_->GetScale().x_, 101.0f, 1e-3f);

    // The node shares the object animation; destroying the node leaves it intact for others.
    SharedPtr<ObjectAnimation> shared(node_->GetObjectAnimation());
    // The second node plays the same animation but starts at its own time 0, although the first
    // has already reached 100 s.
    Node* second = scene_->CreateChild("second");
    second->SetObjectAnimation(shared);
    // With this reference gone the scene holds the node, so the removal that follows destroys it.
    // node_ must not be used after that.
    held.Reset();
    node_->Remove();
    scene_->Update(10.0f);
    EXPECT_NEAR(second->GetScale().x_, 11.0f, 1e-3f);
    // Changes to the object animation reach the nodes playing it, which keep their time.
    shared->SetAttributeAnimationSpeed("Scale", 2.0f);
    scene_->Update(10.0f);
    // The time reached stays at 10 s, and 10 more seconds at speed 2 add 20, so the scale is 1 +
    // 30.
    EXPECT_NEAR(second->GetScale().x_, 31.0f, 1e-3f);
    // Taking the attribute out stops the change but does not put the old value back, so the scale
    // stays at 31.
    shared->RemoveAttributeAnimation("Scale");
    scene_->Update(10.0f);
    EXPECT_NEAR(second->GetScale().x_, 31.0f, 1e-3f);
}

TEST_F(SceneAnimation, PositionAndRotationAttributes)
{
    SharedPtr<ValueAnimation> move(new ValueAnimation(context_));
    move->SetKeyFrame(0.0f, Vector3::ZERO);
    move->SetKeyFrame(2.0f, Vector3(4, 0, 0));
    SharedPtr<ValueAnimation> turn(new ValueAnimation(context_));
    turn->SetKeyFrame(0.0f, Quaternion::IDENTITY);
    turn->SetKeyFrame(2.0f, Quaternion(90, Vector3::UP));
    // Two attributes of one node run side by side. Their keys lie at 0 s and 2 s, so after 1 s
    // both are halfway: 2 of 4 units and 45 of 90 degrees.
    node_->SetAttributeAnimation("Position", move, WM_CLAMP);
    node_->SetAttributeAnimation("Rotation", turn, WM_CLAMP);
    scene_->Update(1.0f);
    EXPECT_TRUE(node_->GetPosition().Equals(Vector3(2, 0, 0)));
    EXPECT_TRUE(node_->GetRotation().Equals(Quaternion(45, Vector3::UP)));
    EXPECT_EQ(node_->GetAttributeAnimation("Position"), move);
    // Reading through the attribute gives the animated value, just as the getter does.
    EXPECT_EQ(node_->GetAttribute("Position").GetVector3(), node_->GetPosition());
}

TEST_F(SceneAnimation, ValueAnimationInterpolation)
{
    ValueAnimation animation(context_);
    // Without key frames there is nothing to give, so the result is an empty variant.
    EXPECT_TRUE(animation.GetAnimationValue(1.0f).IsEmpty());
    // The keys are given out of order; the begin and end times below show that they are sorted by
    // time.
    EXPECT_TRUE(animation.SetKeyFrame(2.0f, 30.0f));
    EXPECT_TRUE(animation.SetKeyFrame(0.0f, 10.0f));
    EXPECT_TRUE(animation.SetKeyFrame(1.0f, 20.0f));
    // A second key at the same time replaces the first, so the value at 1 s is 40 and no longer
    // 20.
    EXPECT_TRUE(animation.SetKeyFrame(1.0f, 40.0f));
    // Key frames share one type.
    EXPECT_FALSE(animation.SetKeyFrame(3.0f, Vector3::ONE));
    // Keys remain at 0, 1 and 2 s. The refused one at 3 s neither counts nor moves the end time.
    EXPECT_EQ(animation.GetKeyFrames().size(), 3u);
    EXPECT_EQ(animation.GetBeginTime(), 0.0f);
    EXPECT_EQ(animation.GetEndTime(), 2.0f);

    struct Case
    {
        InterpMethod method;
        float time;
        float expected;
    };
    // The keys are 10, 40 and 30. Linear gives (10 + 40) / 2 = 25 at 0.5 s and (40 + 30) / 2 = 35
    // at 1.5 s, and holds the first or last value outside the range. Without interpolation the
    // earlier key holds until the next one, and the spline passes exactly through the keys.
    const Case cases[] = {
        {IM_LINEAR, -1.0f, 10.0f},
        {IM_LINEAR, 0.5f, 25.0f},
        {IM_LINEAR, 1.5f, 35.0f},
        {IM_LINEAR, 5.0f, 30.0f},
        {IM_NONE, 0.5f, 10.0f},
        {IM_NONE, 1.5f, 40.0f},
        {IM_SPLINE, 1.0f, 40.0f},
        {IM_SPLINE, 0.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        animation.SetInterpolationMethod(c.method);
        EXPECT_FLOAT_EQ(animation.GetAnimationValue(c.time).GetFloat(), c.expected) << c.method << " " << c.time;
    }

    // One second of four is a quarter of the way, so red reaches 0.25 and green 0.125, while alpha
    // stays at 1 because both keys have it.
    ValueAnimation colour(context_);
    colour.SetKeyFrame(0.0f, Color(0, 0, 0, 1));
    colour.SetKeyFrame(4.0f, Color(1, 0.5f, 0, 1));
    EXPECT_TRUE(colour.GetAnimationValue(1.0f).GetColor().Equals(Color(0.25f, 0.125f, 0, 1)));

    ValueAnimation text(context_);
    text.SetKeyFrame(0.0f, "a");
    text.SetKeyFrame(1.0f, "b");
    // Strings cannot be blended, so the earlier key still holds shortly before the next one.
    EXPECT_EQ(text.GetAnimationValue(0.9f).GetString(), "a");
}

}
