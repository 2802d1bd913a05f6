/*
 * Defines the shared constants and text form of the four-component vector.
 */
#include "engine/math/Vector4.h"

namespace Urho3D
{

const Vector4 Vector4::ZERO;
const Vector4 Vector4::ONE(1.0f, 1.0f, 1.0f, 1.0f);

String Vector4::ToString() const { return Urho3D::ToString("%g %g %g %g", x_, y_, z_, w_); }

} // namespace Urho3D
