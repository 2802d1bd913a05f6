/*
 * Checks bounding boxes, ray hit distances and frustum containment against coordinates that can be
 * worked out by hand. Axes are x right, y up and z forward, with angles in degrees. A ray that
 * misses reports M_INFINITY, so callers can compare distances without a separate flag. Containment
 * is asked of the enclosing volume about its argument and gives INSIDE, INTERSECTS or OUTSIDE.
 */
#include "engine/math/Ray.h"

#include <gtest/gtest.h>

using namespace Urho3D;

TEST(MathGeometry, BoundingBoxStartsEmptyAndGrowsByMerging)
{
    BoundingBox box;
    EXPECT_FALSE(box.Defined());
    // The inverted infinite limits make the first merge replace both corners, with no special case
    // for an empty box.
    EXPECT_EQ(box.min_, Vector3(M_INFINITY, M_INFINITY, M_INFINITY));
    EXPECT_EQ(box.max_, Vector3(-M_INFINITY, -M_INFINITY, -M_INFINITY));
    // An empty box has to stay empty: its centre would be infinity minus infinity, which is not a
    // number.
    EXPECT_FALSE(box.Transformed(Matrix3x4(Vector3(1, 2, 3), Quaternion(0, 45, 0), 2.0f)).Defined());

    box.Merge(Vector3(1, 2, 3));
    EXPECT_TRUE(box.Defined());
    EXPECT_EQ(box.min_, Vector3(1, 2, 3));
    EXPECT_EQ(box.max_, Vector3(1, 2, 3));
    box.Merge(BoundingBox(Vector3(-1, 0, 5), Vector3(0, 4, 6)));
    box.Merge(BoundingBox());
    // Taken per axis: the lowest x is min(1, -1) = -1 and the lowest z is min(3, 5) = 3. Merging
    // the empty box changes nothing.
    EXPECT_EQ(box, BoundingBox(Vector3(-1, 0, 3), Vector3(1, 4, 6)));
    EXPECT_EQ(box.Size(), Vector3(2, 4, 3));
    EXPECT_EQ(box.Center(), Vector3(0, 2, 4.5f));

    // A quarter turn to the right maps x onto -z and z onto x.
    BoundingBox turned = BoundingBox(Vector3(0, 0, 0), Vector3(2, 1, 4))
                             .Transformed(Matrix3x4(Vector3(10, 0, 0), Quaternion(0, 90, 0), 1.0f));
    // The z range 0..4 becomes x 0..4, moved by 10 to 10..14; the x range 0..2 becomes z -2..0.
    // The tolerance absorbs rounding in the rotation.
    EXPECT_TRUE(turned.min_.Equals(Vector3(10, 0, -2), 1e-5f)) << turned.ToString().CString();
    EXPECT_TRUE(turned.max_.Equals(Vector3(14, 1, 0), 1e-5f)) << turned.ToString().CString();

    EXPECT_EQ(box.IsInside(Vector3(0, 1, 4)), INSIDE);
    EXPECT_EQ(box.IsInside(Vector3(0, 5, 4)), OUTSIDE);
    EXPECT_EQ(box.IsInside(BoundingBox(Vector3(0, 0, 0), Vector3(5, 5, 5))), INTERSECTS);
}

TEST(MathGeometry, RayHitDistances)
{
    BoundingBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    Sphere sphere(Vector3(0, 0, 10), 2.0f);
    Plane ground(Vector3::UP, Vector3(0, -2, 0));
    Vector3 v0(-1, -1, 5);
    Vector3 v1(-1, 1, 5);
    Vector3 v2(1, -1, 5);

    struct Case
    {
        Ray ray;
        float box;
        float sphere;
        float plane;
        float triangle;
    };
    const float inf = M_INFINITY;
    // In the first row the ray starts at z = -5 and meets the box at z = -1 (4), the sphere at z =
    // 8 (13) and the triangle at z = 5 (10), while it runs parallel to the ground. It crosses the
    // triangle exactly on its long edge, so edges count as hits. The sixth row falls 5 units at 45
    // degrees, hence 5 times the root of 2.
    const Case cases[] = {
        {Ray(Vector3(0, 0, -5), Vector3::FORWARD), 4, 13, inf, 10},
        {Ray(Vector3(0, 0, 0), Vector3(0, 0, 7)), 0, 8, inf, 5},    // starts inside the box; direction normalised
        {Ray(Vector3(0, 0, 20), Vector3::BACK), 19, 8, inf, 15},    // back face of the triangle is hit too
        {Ray(Vector3(0, 0, -5), Vector3::BACK), inf, inf, inf, inf}, // everything behind
        {Ray(Vector3(5, 0, 0), Vector3::DOWN), inf, inf, 2, inf},
        {Ray(Vector3(0, 3, -6), Vector3(0, -1, 1)), inf, inf, 5 * std::sqrt(2.0f), inf},
        {Ray(Vector3(0.5f, 0.5f, 0), Vector3::FORWARD), 0, 8.1291713f, inf, inf}, // outside the triangle's hypotenuse
        {Ray(Vector3(0, 0, 5), Vector3::RIGHT), inf, inf, inf, inf},         // in the triangle's plane
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE((c.ray.origin_.ToString() + " -> " + c.ray.direction_.ToString()).CString());
        EXPECT_NEAR(c.ray.direction_.Length(), 1.0f, 1e-6f);
        EXPECT_FLOAT_EQ(c.ray.HitDistance(box), c.box);
        EXPECT_FLOAT_EQ(c.ray.HitDistance(sphere), c.sphere);
        EXPECT_FLOAT_EQ(c.ray.HitDistance(ground), c.plane);
        EXPECT_FLOAT_EQ(c.ray.HitDistance(v0, v1, v2), c.triangle);
    }

    Vector3 normal;
    Vector3 bary;
    Ray ray(Vector3(-0.5f, 0, 0), Vector3::FORWARD);
    EXPECT_FLOAT_EQ(ray.HitDistance(v0, v1, v2, &normal, &bary), 5.0f);
    // The returned normal need not have unit length, so it is normalised first. It points back
    // towards the ray's origin.
    EXPECT_TRUE(normal.Normalized().Equals(Vector3::BACK));
    // The weights belong to v0, v1 and v2 in that order, here 0.25, 0.5 and 0.25.
    EXPECT_TRUE((v0 * bary.x_ + v1 * bary.y_ + v2 * bary.z_).Equals(Vector3(-0.5f, 0, 5)));
}

TEST(MathGeometry, FrustumContainment)
{
    Frustum frustum;
    // At 90 degrees and aspect 1 the half width equals the depth: at z = 50 x may reach 50, so 40
    // is inside and 60 outside.
    frustum.Define(90.0f, 1.0f, 1.0f, 1.0f, 100.0f);

    EXPECT_EQ(frustum.IsInside(Vector3(0, 0, 50)), INSIDE);
    EXPECT_EQ(frustum.IsInside(Vector3(40, -40, 50)), INSIDE);
    EXPECT_EQ(frustum.IsInside(Vector3(0, 0, 0.5f)), OUTSIDE);
    EXPECT_EQ(frustum.IsInside(Vector3(0, 0, 101)), OUTSIDE);
    EXPECT_EQ(frustum.IsInside(Vector3(60, 0, 50)), OUTSIDE);
    EXPECT_EQ(frustum.IsInside(Vector3(0, 0, -50)), OUTSIDE);

    EXPECT_EQ(frustum.IsInside(BoundingBox(Vector3(-1, -1, 10), Vector3(1, 1, 12))), INSIDE);
    EXPECT_EQ(frustum.IsInside(BoundingBox(Vector3(9, -1, 10), Vector3(11, 1, 12))), INTERSECTS);
    EXPECT_EQ(frustum.IsInside(BoundingBox(Vector3(20, -1, 10), Vector3(22, 1, 12))), OUTSIDE);
    EXPECT_EQ(frustum.IsInside(BoundingBox()), OUTSIDE);
    EXPECT_EQ(frustum.IsInside(Sphere(Vector3(0, 0, 50), 5)), INSIDE);
    // The near plane is at z = 1, 2 units from this centre and within the radius of 2.5; the next
    // sphere is 6 units away.
    EXPECT_EQ(frustum.IsInside(Sphere(Vector3(0, 0, -1), 2.5f)), INTERSECTS);
    EXPECT_EQ(frustum.IsInside(Sphere(Vector3(0, 0, -5), 2.5f)), OUTSIDE);

    // Placed by a transform: turned to look along +x from (0, 0, 10).
    Frustum turned;
    turned.Define(90.0f, 1.0f, 1.0f, 1.0f, 100.0f, Matrix3x4(Vector3(0, 0, 10), Quaternion(0, 90, 0), 1.0f));
    EXPECT_EQ(turned.IsInside(Vector3(50, 0, 10)), INSIDE);
    EXPECT_EQ(turned.IsInside(Vector3(0, 0, 50)), OUTSIDE);

    // The projection matrix describes the same volume.
    Frustum fromProjection;
    fromProjection.Define(Matrix4::Perspective(90.0f, 1.0f, 1.0f, 100.0f));
    // Corners are compared by index, so both ways of defining the frustum must also agree on their
    // order.
    for (unsigned i = 0; i < NUM_FRUSTUM_VERTICES; ++i)
        EXPECT_TRUE(fromProjection.vertices_[i].Equals(frustum.vertices_[i], 1e-3f)) << i;

    Frustum ortho;
    // The size is the full height: half of it is 5, and aspect 2 makes the half width 10.
    ortho.DefineOrtho(10.0f, 2.0f, 1.0f, 0.0f, 20.0f);
    EXPECT_EQ(ortho.IsInside(Vector3(9.9f, 4.9f, 0.1f)), INSIDE);
    EXPECT_EQ(ortho.IsInside(Vector3(10.1f, 0, 5)), OUTSIDE);

    Ray ray(Vector3(0, 0, -10), Vector3::FORWARD);
    EXPECT_FLOAT_EQ(ray.HitDistance(frustum), 11.0f);
    EXPECT_FLOAT_EQ(Ray(Vector3(0, 0, 50), Vector3::FORWARD).HitDistance(frustum), 0.0f);
    // With false the frustum is hollow, so a ray from inside travels on to the far plane: 100 - 50
    // = 50. By default a start inside gives 0.
    EXPECT_FLOAT_EQ(Ray(Vector3(0, 0, 50), Vector3::FORWARD).HitDistance(frustum, false), 50.0f);
}
