/*
 * Defines the shared constants and the text form of the three-component vectors, and hashes the
 * float vector in a way that agrees with its exact operator==.
 */
#include "engine/math/Vector3.h"

#include <cstring>

namespace Urho3D
{

const IntVector3 IntVector3::ZERO;
const IntVector3 IntVector3::LEFT(-1, 0, 0);
const IntVector3 IntVector3::RIGHT(1, 0, 0);
const IntVector3 IntVector3::UP(0, 1, 0);
const IntVector3 IntVector3::DOWN(0, -1, 0);
const IntVector3 IntVector3::FORWARD(0, 0, 1);
const IntVector3 IntVector3::BACK(0, 0, -1);
const IntVector3 IntVector3::ONE(1, 1, 1);

const Vector3 Vector3::ZERO;
const Vector3 Vector3::LEFT(-1.0f, 0.0f, 0.0f);
const Vector3 Vector3::RIGHT(1.0f, 0.0f, 0.0f);
const Vector3 Vector3::UP(0.0f, 1.0f, 0.0f);
const Vector3 Vector3::DOWN(0.0f, -1.0f, 0.0f);
const Vector3 Vector3::FORWARD(0.0f, 0.0f, 1.0f);
const Vector3 Vector3::BACK(0.0f, 0.0f, -1.0f);
const Vector3 Vector3::ONE(1.0f, 1.0f, 1.0f);

String IntVector3::ToString() const { return Urho3D::ToString("%d %d %d", x_, y_, z_); }

String Vector3::ToString() const { return Urho3D::ToString("%g %g %g", x_, y_, z_); }

unsigned Vector3::ToHash() const
{
    unsigned hash = 37;
    for (const float* c = Data(); c != Data() + 3; ++c)
    {
        // Hash the bits so that equal vectors hash equally; +0 and -0 compare equal, so fold them together.
        float value = *c == 0.0f ? 0.0f : *c;
        unsigned bits;
        // Copying the bytes reads the float's bits without breaking the aliasing rules; it relies
        // on float and unsigned having the same size.
        std::memcpy(&bits, &value, sizeof bits);
        // Multiplying before adding makes the order of components count. The zero vector goes 37,
        // 1369, 50653, 1874161; unsigned overflow simply wraps.
        hash = 37 * hash + bits;
    }
    return hash;
}

} // namespace Urho3D
