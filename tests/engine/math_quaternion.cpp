/*
 * Checks quaternions built from Euler angles, look directions, axis and angle, and matrices by
 * rotating known vectors and comparing where they end up. This avoids relying on the components,
 * since a quaternion and its negative rotate alike. Angles are in degrees and passed as pitch,
 * yaw, roll, which turn about x, y and z.
 */
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

void ExpectNear(const Vector3& actual, const Vector3& expected, float eps = 1e-4f)
{
    EXPECT_TRUE(actual.Equals(expected, eps)) << "got " << actual.ToString().CString() << ", expected "
                                              << expected.ToString().CString();
}

} // namespace

TEST(MathQuaternion, EulerAnglesRotateInYawPitchRollOrder)
{
    struct Case
    {
        Vector3 angles;
        Vector3 input;
        Vector3 expected;
    };
    // For {90, 90, 0} pitch first takes forward to down, and yaw about the vertical leaves it
    // there. In the opposite order yaw would give right, which pitch does not move.
    const Case cases[] = {
        {{90, 0, 0}, Vector3::FORWARD, Vector3::DOWN},  // pitch tips the nose down
        {{0, 90, 0}, Vector3::FORWARD, Vector3::RIGHT}, // yaw turns right
        {{0, 0, 90}, Vector3::RIGHT, Vector3::UP},      // roll
        // Combined angles tell the order apart: pitch before yaw, roll before both.
        {{90, 90, 0}, Vector3::FORWARD, Vector3::DOWN},
        {{0, 90, 90}, Vector3::RIGHT, Vector3::UP},
        {{90, 0, 90}, Vector3::RIGHT, Vector3::FORWARD},
        {{0, -90, 0}, Vector3::FORWARD, Vector3::LEFT},
        {{0, 180, 0}, Vector3::FORWARD, Vector3::BACK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angles.ToString().CString());
        Quaternion q(c.angles.x_, c.angles.y_, c.angles.z_);
        ExpectNear(q * c.input, c.expected);
        Quaternion fromEuler;
        fromEuler.FromEulerAngles(c.angles.x_, c.angles.y_, c.angles.z_);
        EXPECT_TRUE(fromEuler.Equals(q));
        // The same order as a product: the rightmost factor, roll, acts first and yaw last.
        EXPECT_TRUE((Quaternion(0, c.angles.y_, 0) * Quaternion(c.angles.x_, 0, 0) * Quaternion(0, 0, c.angles.z_))
                        .Equals(q));
    }
}

TEST(MathQuaternion, EulerAnglesRoundTrip)
{
    const Vector3 cases[] = {
        {0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, -60}, {10, 20, 30}, {-45, 170, -120}, {89, 30, 20}, {-89.5f, -30, 60},
    };
    for (const Vector3& angles : cases)
    {
        SCOPED_TRACE(angles.ToString().CString());
        // Close to 90 degrees of pitch, as in the rows with 89 and -89.5, small rounding errors
        // grow in the extracted angles, hence the wider tolerance.
        ExpectNear(Quaternion(angles).EulerAngles(), angles, 2e-3f);
    }

    // At pitch +-90 yaw and roll turn about the same axis; the rotation must survive even though the angles change.
    const Vector3 locked[] = {{90, 30, 0}, {-90, 45, 0}, {90, 10, 20}, {-90, 10, 20}};
    for (const Vector3& angles : locked)
    {
        SCOPED_TRACE(angles.ToString().CString());
        Quaternion q(angles);
        Vector3 euler = q.EulerAngles();
        EXPECT_NEAR(euler.x_, angles.x_, 1e-3f);
        // Roll is set to exactly zero and its turn moves into yaw. For {90, 10, 20} that leaves a
        // yaw of 10 - 20 = -10, for {-90, 10, 20} one of 10 + 20 = 30.
        EXPECT_EQ(euler.z_, 0.0f);
        Quaternion back(euler);
        for (const Vector3& v : {Vector3::FORWARD, Vector3::RIGHT, Vector3::UP})
            ExpectNear(back * v, q * v, 1e-3f);
    }
}

TEST(MathQuaternion, LookRotation)
{
    struct Case
    {
        Vector3 direction;
        Vector3 up;
    };
    const Case cases[] = {
        {Vector3::FORWARD, Vector3::UP},
        {Vector3::RIGHT, Vector3::UP},
        {{1, 1, 1}, Vector3::UP},
        {{-3, 0.5f, -2}, Vector3::UP},
        {Vector3::UP, Vector3::UP}, // straight up: no sideways axis, still a valid rotation
        {Vector3::DOWN, Vector3::UP},
        {Vector3::BACK, Vector3::UP},
        {Vector3::FORWARD, Vector3::RIGHT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction.ToString().CString());
        Quaternion q;
        ASSERT_TRUE(q.FromLookRotation(c.direction, c.up));
        EXPECT_NEAR(q.LengthSquared(), 1.0f, 1e-5f);
        ExpectNear(q * Vector3::FORWARD, c.direction.Normalized());
        // The rotated up axis stays on the side of the requested up.
        if (c.direction.CrossProduct(c.up).Length() > 0.01f)
        {
            // Skipped when direction and up are parallel: the rotated up axis is then at right
            // angles to the requested one, and the product would be about zero.
            EXPECT_GT((q * Vector3::UP).DotProduct(c.up), 0.0f);
        }
    }

    Quaternion q;
    ASSERT_TRUE(q.FromLookRotation(Vector3::FORWARD));
    EXPECT_TRUE(q.Equals(Quaternion::IDENTITY));
    ASSERT_TRUE(q.FromLookRotation(Vector3::RIGHT));
    EXPECT_TRUE(q.Equals(Quaternion(0, 90, 0)));
    ExpectNear(q * Vector3::UP, Vector3::UP);

    Quaternion unchanged(10, 20, 30);
    Quaternion before = unchanged;
    // A zero direction defines no rotation, so the call reports failure and must leave the old
    // value alone.
    EXPECT_FALSE(unchanged.FromLookRotation(Vector3::ZERO));
    EXPECT_EQ(unchanged, before);
}

TEST(MathQuaternion, ProductsInverseAndInterpolation)
{
    Quaternion a(30, 40, 50);
    Quaternion b(-20, 75, 5);
    Vector3 v(1, 2, 3);
    ExpectNear((a * b) * v, a * (b * v));
    ExpectNear(a.Inverse() * (a * v), v);
    ExpectNear(a.RotationMatrix() * v, a * v);
    // Converting to a matrix loses the quaternion's sign, so both signs are accepted on the way
    // back.
    EXPECT_TRUE(Quaternion(a.RotationMatrix()).Equals(a) || Quaternion(a.RotationMatrix()).Equals(-a));

    Quaternion turn(90, Vector3::UP);
    ExpectNear(turn * Vector3::FORWARD, Vector3::RIGHT);
    EXPECT_NEAR(turn.Angle(), 90.0f, 1e-3f);
    ExpectNear(turn.Axis(), Vector3::UP);
    // Halfway through a 90 degree turn is 45 degrees, which points equally along x and z.
    ExpectNear(Quaternion::IDENTITY.Slerp(turn, 0.5f) * Vector3::FORWARD, Vector3(1, 0, 1).Normalized());

    // Shortest arc, including the opposite case that has no unique axis.
    for (const Vector3& to : {Vector3::RIGHT, Vector3(1, -2, 3), Vector3::BACK})
    {
        Quaternion r;
        // The target may have any nonzero length, as (1, -2, 3) shows. For BACK the cross product
        // with FORWARD is zero and gives no axis, so only the resulting direction is checked and
        // not the path taken.
        r.FromRotationTo(Vector3::FORWARD, to);
        ExpectNear(r * Vector3::FORWARD, to.Normalized());
    }
}
