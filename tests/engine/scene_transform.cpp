/*
 * These tests check how a node's local position, rotation and scale combine with its parents' into
 * world values, and how the setters undo that combination. A world position is the parent's
 * position plus the parent's rotation applied to the scaled local position. World values are
 * recalculated on reading, and a change marks the node and its descendants dirty until then. The
 * fixture puts a child under a moved, turned and scaled parent, so that local, parent and world
 * space give different results for the same call.
 */
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "scene_TestTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Urho3D;

namespace
{

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected)
{
    // The tolerance absorbs float rounding from the chained rotations and scales.
    if (actual.Equals(expected, 1e-4f))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString().CString() << " != " << expected.ToString().CString();
}

::testing::AssertionResult Near(const Quaternion& actual, const Quaternion& expected)
{
    // q and -q are the same rotation.
    float dot = std::fabs(actual.DotProduct(expected));
    // For unit quaternions the dot product is the cosine of half the angle between them, so two
    // rotations 90 degrees apart give about 0.707 and fail. The tolerance lets through differences
    // up to roughly 1.6 degrees.
    if (std::fabs(dot - 1.0f) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString().CString() << " != " << expected.ToString().CString();
}

// The member initialisers run in declaration order and each uses the one before: context, scene,
// parent, child. The node pointers borrow from the scene, which owns both nodes.
class SceneTransform : public ::testing::Test
{
protected:
    SharedPtr<Context> context_{new Context()};
    std::unique_ptr<Scene> scene_{new Scene(context_)};
    // parent: at (1, 2, 3), turned 90 degrees to the right, twice the size.
    Node* parent_ = scene_->CreateChild("parent");
    Node* child_ = parent_->CreateChild("child");

    void SetUp() override
    {
        parent_->SetTransform(Vector3(1, 2, 3), Quaternion(90, Vector3::UP), 2.0f);
        // Scaled by 2 this is (2, 0, 0), the parent's turn makes it (0, 0, -2), and adding (1, 2,
        // 3) puts the child at world (1, 2, 1). The expectations below start from that point.
        child_->SetPosition(Vector3(1, 0, 0));
    }
};

TEST_F(SceneTransform, WorldComesFromLocalThroughTheParents)
{
    Node* grandChild = child_->CreateChild("grandChild");
    grandChild->SetPosition(Vector3(0, 0, 1));
    child_->SetRotation(Quaternion(90, Vector3::UP));
    // The uneven scale shows that scales multiply by component: (1, 3, 1) times the parent's 2
    // gives (2, 6, 2).
    child_->SetScale(Vector3(1, 3, 1));

    // The parent's turn takes local +x to world -z, its scale doubles the offset.
    EXPECT_TRUE(Near(child_->GetWorldPosition(), Vector3(1, 2, 1)));
    EXPECT_TRUE(Near(child_->GetWorldRotation(), Quaternion(180, Vector3::UP)));
    EXPECT_TRUE(Near(child_->GetWorldScale(), Vector3(2, 6, 2)));
    // Turned 180 degrees in all, +z of the grandchild runs along world -z, scaled by 2.
    EXPECT_TRUE(Near(grandChild->GetWorldPosition(), Vector3(1, 2, -1)));
    EXPECT_TRUE(Near(grandChild->GetWorldDirection(), Vector3::BACK));
    // A local point is scaled, turned and then moved: (1, 0, 0) becomes (2, 0, 0), then (-2, 0,
    // 0), and from (1, 2, -1) that reaches (-1, 2, -1). WorldToLocal must lead back.
    EXPECT_TRUE(Near(grandChild->LocalToWorld(Vector3(1, 0, 0)), Vector3(-1, 2, -1)));
    EXPECT_TRUE(Near(grandChild->WorldToLocal(Vector3(-1, 2, -1)), Vector3(1, 0, 0)));
}

TEST_F(SceneTransform, MovingAParentMarksTheSubtreeDirtyAndTellsListeners)
{
    Node* grandChild = child_->CreateChild("grandChild");
    auto* listener = grandChild->CreateComponent<HookRecorder>();
    // Having the component on the node is not relied on for notification. It is added as a
    // listener explicitly.
    grandChild->AddListener(listener);
    // The result is not needed. The read brings the node and its parents up to date, which clears
    // the dirty flags the next lines require to be clear.
    grandChild->GetWorldPosition();
    ASSERT_FALSE(grandChild->IsDirty());
    ASSERT_FALSE(parent_->IsDirty());

    parent_->SetPosition(Vector3(10, 0, 0));
    EXPECT_TRUE(parent_->IsDirty());
    EXPECT_TRUE(child_->IsDirty());
    EXPECT_TRUE(grandChild->IsDirty());
    EXPECT_EQ(listener->markedDirty_, 1);
    // The grandchild sits at the child's origin, so it gets the child's position, (10, 0, 0) + (0,
    // 0, -2). This read also clears the flags, which is why the next move notifies again.
    EXPECT_TRUE(Near(grandChild->GetWorldPosition(), Vector3(10, 0, -2)));

    // Already dirty: a second move tells nobody again until the transform has been read.
    parent_->SetPosition(Vector3(20, 0, 0));
    parent_->Translate(Vector3(0, 1, 0), TS_PARENT);
    EXPECT_EQ(listener->markedDirty_, 2);
    // This moves the child, yet the listener stays at 2 because the grandchild was still dirty
    // from the parent's move.
    child_->Translate(Vector3(0, 0, 1), TS_PARENT);
    EXPECT_EQ(listener->markedDirty_, 2);
    // The child's local position is now (1, 0, 1). Doubled and turned it is (2, 0, -2), and the
    // parent stands at (20, 1, 0).
    EXPECT_TRUE(Near(grandChild->GetWorldPosition(), Vector3(22, 1, -2)));

    // Moving the node under another parent makes it follow the new one.
    Node* other = scene_->CreateChild("other");
    other->SetPosition(Vector3(0, 100, 0));
    other->AddChild(grandChild);
    // The read above had cleaned the node, so the change of parent counts as a new notification.
    EXPECT_EQ(listener->markedDirty_, 3);
    // AddChild keeps the local position, here zero, so the node jumps to its new parent's origin.
    EXPECT_TRUE(Near(grandChild->GetWorldPosition(), Vector3(0, 100, 0)));
    // SetParent keeps the world transform instead.
    grandChild->SetParent(child_);
    EXPECT_TRUE(Near(grandChild->GetWorldPosition(), Vector3(0, 100, 0)));
    // The local rotation has to cancel the 90 degrees inherited through child_ for the world
    // rotation to stay the identity.
    EXPECT_TRUE(Near(grandChild->GetWorldRotation(), Quaternion::IDENTITY));
}

TEST_F(SceneTransform, LookAtTurnsTheForwardAxisToTheTarget)
{
    struct Case
    {
        Vector3 target;
        TransformSpace space;
        // The same point as target, worked out by hand in world space. For TS_PARENT the origin is
        // the parent's position (1, 2, 3). For TS_LOCAL one step along the child's +z is 2 along
        // world -z, from (1, 2, 1) to (1, 2, -1).
        Vector3 worldTarget;
    };
    // The child sits at world (1, 2, 1).
    const Case cases[] = {
        {Vector3(1, 2, 11), TS_WORLD, Vector3(1, 2, 11)},
        {Vector3(-5, 2, 1), TS_WORLD, Vector3(-5, 2, 1)},
        {Vector3(1, 7, 2), TS_WORLD, Vector3(1, 7, 2)},
        {Vector3(0, 0, 0), TS_PARENT, Vector3(1, 2, 3)},
        {Vector3(0, 0, 1), TS_LOCAL, Vector3(1, 2, -1)},
    };
    for (const Case& c : cases)
    {
        // Each case starts from this rotation again. The TS_LOCAL target depends on it, and LookAt
        // has just changed it.
        child_->SetRotation(Quaternion(90, Vector3::UP));
        ASSERT_TRUE(child_->LookAt(c.target, Vector3::UP, c.space));
        Vector3 expected = (c.worldTarget - child_->GetWorldPosition()).Normalized();
        EXPECT_TRUE(Near(child_->GetWorldDirection(), expected)) << c.target.ToString().CString();
    }

    // Looking at its own position gives no rotation: the old one stays.
    Quaternion before = child_->GetRotation();
    EXPECT_FALSE(child_->LookAt(child_->GetWorldPosition()));
    EXPECT_EQ(child_->GetRotation(), before);
}

TEST_F(SceneTransform, RotationsInTheThreeSpaces)
{
    using Turn = void (*)(Node*, float, TransformSpace);
    struct Case
    {
        // A plain function pointer is enough because the lambdas below capture nothing.
        Turn turn;
        Vector3 axis;
    };
    const Case turns[] = {
        {[](Node* n, float angle, TransformSpace space) { n->Yaw(angle, space); }, Vector3::UP},
        {[](Node* n, float angle, TransformSpace space) { n->Pitch(angle, space); }, Vector3::RIGHT},
        {[](Node* n, float angle, TransformSpace space) { n->Roll(angle, space); }, Vector3::FORWARD},
    };
    // The tilt around the x axis makes the order of multiplication matter for yaw and roll. From
    // an unrotated start, turning in local and in parent space would look the same.
    const Quaternion start(30, Vector3::RIGHT);
    for (const Case& c : turns)
    {
        Quaternion delta(45, c.axis);
        for (TransformSpace space : {TS_LOCAL, TS_PARENT, TS_WORLD})
        {
            child_->SetRotation(start);
            Quaternion worldBefore = child_->GetWorldRotation();
            c.turn(child_, 45, space);
            // A local turn multiplies on the right of the old rotation, a parent-space turn on the
            // left. A world turn multiplies on the left of the world rotation, so the parent's own
            // 90 degrees count too.
            if (space == TS_LOCAL)
                EXPECT_TRUE(Near(child_->GetRotation(), start * delta));
            else if (space == TS_PARENT)
                EXPECT_TRUE(Near(child_->GetRotation(), delta * start));
            else
                EXPECT_TRUE(Near(child_->GetWorldRotation(), delta * worldBefore));

            // Both ways start from the same rotation again, so Rotate and the named turn can be
            // compared directly.
            child_->SetRotation(start);
            child_->Rotate(delta, space);
            Quaternion viaRotate = child_->GetRotation();
            child_->SetRotation(start);
            c.turn(child_, 45, space);
            EXPECT_TRUE(Near(child_->GetRotation(), viaRotate));
        }
    }
}

TEST_F(SceneTransform, RotateRenormalises)
{
    child_->SetRotation(Quaternion::IDENTITY);
    // Multiplying by 3 gives a quaternion of length 3. If Rotate did not normalise, the squared
    // length below would be 9.
    child_->Rotate(Quaternion(90, Vector3::UP) * 3.0f);
    EXPECT_NEAR(child_->GetRotation().LengthSquared(), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(child_->GetRotation(), Quaternion(90, Vector3::UP)));

    // Many small turns do not drift in length: 360 turns of 1 degree come back to the start.
    Quaternion spin(1.0f, Vector3(1, 2, 3).Normalized());
    for (int i = 0; i < 360; ++i)
        child_->Rotate(spin);
    EXPECT_NEAR(child_->GetRotation().LengthSquared(), 1.0f, 1e-5f);
    // A full turn by quaternions can end at -q instead of q, which Near accepts as the same
    // rotation.
    EXPECT_TRUE(Near(child_->GetRotation(), Quaternion(90, Vector3::UP)));
}

TEST_F(SceneTransform, TranslateAndScaleInTheThreeSpaces)
{
    struct Case
    {
        TransformSpace space;
        Vector3 expectedWorld;
    };
    // The child's own +x is its parent's -z, which the parent's turn and scale make 2 along world -x;
    // the parent's +x is 2 along world -z; a world step is exactly 1.
    child_->SetRotation(Quaternion(90, Vector3::UP));
    const Case cases[] = {
        {TS_LOCAL, Vector3(1, 2, 1) + Vector3(-2, 0, 0)},
        {TS_PARENT, Vector3(1, 2, 1) + Vector3(0, 0, -2)},
        {TS_WORLD, Vector3(1, 2, 1) + Vector3(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        // The position is reset so that the steps do not add up across the cases.
        child_->SetPosition(Vector3(1, 0, 0));
        child_->Translate(Vector3(1, 0, 0), c.space);
        EXPECT_TRUE(Near(child_->GetWorldPosition(), c.expectedWorld)) << int(c.space);
    }

    child_->SetScale(Vector3(1, 2, 3));
    child_->Scale(Vector3(2, 0.5f, 1));
    // Scale multiplies by component: (1 * 2, 2 * 0.5, 3 * 1). The factors are exact in binary, so
    // plain equality works here.
    EXPECT_EQ(child_->GetScale(), Vector3(2, 1, 3));
    child_->Scale(2.0f);
    EXPECT_EQ(child_->GetScale(), Vector3(4, 2, 6));

    // A turn around a world point moves the node along the circle.
    Node* free = scene_->CreateChild("free");
    // A child of the scene, not of parent_, so no parent turn or scale enters the result.
    free->SetPosition(Vector3(5, 0, 0));
    free->RotateAround(Vector3(4, 0, 0), Quaternion(90, Vector3::UP), TS_WORLD);
    // The offset from the centre, (1, 0, 0), turns into (0, 0, -1), and the node turns by the same
    // 90 degrees.
    EXPECT_TRUE(Near(free->GetWorldPosition(), Vector3(4, 0, -1)));
    EXPECT_TRUE(Near(free->GetWorldRotation(), Quaternion(90, Vector3::UP)));
}

TEST_F(SceneTransform, WorldSettersInvertTheParent)
{
    child_->SetWorldPosition(Vector3(7, 8, 9));
    child_->SetWorldRotation(Quaternion(10, 20, 30));
    child_->SetWorldScale(Vector3(4, 4, 4));
    // Checked after the three setters have run, so this also shows that setting rotation and scale
    // leaves the world position alone.
    EXPECT_TRUE(Near(child_->GetWorldPosition(), Vector3(7, 8, 9)));
    EXPECT_TRUE(Near(child_->GetWorldRotation(), Quaternion(10, 20, 30)));
    EXPECT_TRUE(Near(child_->GetWorldScale(), Vector3(4, 4, 4)));
    // The parent's scale of 2 is divided out: a world scale of 4 is stored as a local 2.
    EXPECT_TRUE(Near(child_->GetScale(), Vector3(2, 2, 2)));

    // This direction is given in the parent's space, whereas SetWorldDirection below has to take
    // the parent's turn out first.
    child_->SetDirection(Vector3(1, 0, 0));
    EXPECT_TRUE(Near(child_->GetDirection(), Vector3(1, 0, 0)));
    child_->SetWorldDirection(Vector3(0, 1, 0));
    EXPECT_TRUE(Near(child_->GetWorldDirection(), Vector3(0, 1, 0)));
}

}
