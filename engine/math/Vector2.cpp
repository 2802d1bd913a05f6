/*
 * Defines the shared constants and the text form of the two-component vectors, with +y as up.
 */
#include "engine/math/Vector2.h"

namespace Urho3D
{

const IntVector2 IntVector2::ZERO;
const IntVector2 IntVector2::LEFT(-1, 0);
const IntVector2 IntVector2::RIGHT(1, 0);
const IntVector2 IntVector2::UP(0, 1);
const IntVector2 IntVector2::DOWN(0, -1);
const IntVector2 IntVector2::ONE(1, 1);

const Vector2 Vector2::ZERO;
const Vector2 Vector2::LEFT(-1.0f, 0.0f);
const Vector2 Vector2::RIGHT(1.0f, 0.0f);
const Vector2 Vector2::UP(0.0f, 1.0f);
const Vector2 Vector2::DOWN(0.0f, -1.0f);
const Vector2 Vector2::ONE(1.0f, 1.0f);

// The Urho3D:: qualifier is needed: inside the member, plain ToString would find only the member,
// which takes no arguments.
String IntVector2::ToString() const { return Urho3D::ToString("%d %d", x_, y_); }

String Vector2::ToString() const { return Urho3D::ToString("%g %g", x_, y_); }

} // namespace Urho3D
