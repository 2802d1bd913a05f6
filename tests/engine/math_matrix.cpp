/*
 * Checks inverses, composed transforms and projections, mostly through identities such as a matrix
 * times its inverse, plus a few clip-space points worked by hand. Matrices stand left of the
 * vector, so the rightmost factor of a product applies first. Comparisons on computed results use
 * a tolerance because rotation and inversion round.
 */
#include "engine/math/Matrix3x4.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

// Depends on M being identity by default and holding nothing but floats, as the element count
// comes from its size. Another member or padding would make the loop read beyond the elements.
template <class M> void ExpectIdentity(const M& m, float eps = 1e-4f)
{
    const M identity;
    const unsigned count = sizeof(M) / sizeof(float);
    for (unsigned i = 0; i < count; ++i)
        EXPECT_NEAR(m.Data()[i], identity.Data()[i], eps) << "element " << i << " of " << m.ToString().CString();
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float eps = 1e-4f)
{
    EXPECT_TRUE(actual.Equals(expected, eps)) << "got " << actual.ToString().CString() << ", expected "
                                              << expected.ToString().CString();
}

} // namespace

TEST(MathMatrix, InversesUndoTheTransform)
{
    Matrix3x4 affine(Vector3(3, -2, 7), Quaternion(20, -35, 50), Vector3(2, 0.5f, 3));
    ExpectIdentity(affine * affine.Inverse());
    ExpectIdentity(affine.Inverse() * affine);

    Matrix3 m3 = affine.ToMatrix3();
    ExpectIdentity(m3 * m3.Inverse());

    Matrix4 projection = Matrix4::Perspective(60.0f, 16.0f / 9.0f, 0.1f, 1000.0f);
    Matrix4 viewProj = projection * affine.Inverse().ToMatrix4();
    // The tolerance is wider because near 0.1 and far 1000 put values of very different size into
    // the matrix, which costs precision when inverting.
    ExpectIdentity(viewProj * viewProj.Inverse(), 1e-3f);
    // A matrix needing row exchanges (zero on the diagonal).
    Matrix4 permutation(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    ExpectIdentity(permutation * permutation.Inverse());
    EXPECT_EQ(permutation.Inverse(), permutation.Transpose());
}

TEST(MathMatrix, AffineComposeAndDecompose)
{
    Vector3 t(1, 2, 3);
    Quaternion r(10, 80, -30);
    Vector3 s(2, 3, 4);
    Matrix3x4 m(t, r, s);
    Vector3 v(0.5f, -1, 2);
    // Fixes the order of the parts: scale, then rotate, then translate.
    ExpectNear(m * v, t + r * (s * v));

    Vector3 outT;
    Quaternion outR;
    Vector3 outS;
    m.Decompose(outT, outR, outS);
    ExpectNear(outT, t);
    ExpectNear(outS, s);
    // A quaternion and its negative are the same rotation, so either sign is a correct
    // decomposition.
    EXPECT_TRUE(outR.Equals(r) || outR.Equals(-r));
    EXPECT_EQ(m.Translation(), t);

    Matrix3x4 parent(Vector3(0, 5, 0), Quaternion(0, 90, 0), 1.0f);
    ExpectNear((parent * m) * v, parent * (m * v));
    ExpectNear(m.ToMatrix4() * v, m * v);
}

TEST(MathMatrix, ProjectionsMapTheViewVolumeToClipSpace)
{
    const float fov = 60.0f;
    const float aspect = 2.0f;
    Matrix4 perspective = Matrix4::Perspective(fov, aspect, 1.0f, 100.0f);
    float halfHeight = Tan(fov * 0.5f);
    ExpectNear(perspective * Vector3(0, 0, 1), Vector3(0, 0, -1));
    ExpectNear(perspective * Vector3(0, 0, 100), Vector3(0, 0, 1));
    // The point lies on the upper right edge of the view, hence x = y = 1. Its depth is 101/99 -
    // 200/(99 * 10) = 0.8181818, so depth is not linear in z.
    ExpectNear(perspective * Vector3(halfHeight * aspect * 10, halfHeight * 10, 10), Vector3(1, 1, 0.8181818f));
    // Zoom narrows the view: the same point moves outwards.
    EXPECT_NEAR((Matrix4::Perspective(fov, aspect, 1.0f, 100.0f, 2.0f) * Vector3(0, halfHeight * 10, 10)).y_, 2.0f, 1e-4f);

    Matrix4 ortho = Matrix4::Orthographic(10.0f, aspect, 0.0f, 50.0f);
    ExpectNear(ortho * Vector3(10, 5, 0), Vector3(1, 1, -1));
    ExpectNear(ortho * Vector3(-10, -5, 50), Vector3(-1, -1, 1));
}
