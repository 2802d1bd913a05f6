/*
 * Defines the shared rectangle constants and formats both rectangle types as text, with edges in
 * left, top, right, bottom order.
 */
#include "engine/math/Rect.h"

namespace Urho3D
{

const IntRect IntRect::ZERO;

const Rect Rect::FULL(-1.0f, -1.0f, 1.0f, 1.0f);
const Rect Rect::POSITIVE(0.0f, 0.0f, 1.0f, 1.0f);
const Rect Rect::ZERO;

String IntRect::ToString() const { return Urho3D::ToString("%d %d %d %d", left_, top_, right_, bottom_); }

String Rect::ToString() const { return Urho3D::ToString("%g %g %g %g", left_, top_, right_, bottom_); }

} // namespace Urho3D
