#pragma once

#include "engine/core/Str.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Urho3D
{

/// The largest magnitude of any number a layout or style gives: sizes, positions, borders,
/// spacing and offsets. Far beyond any screen, and small enough that the layout arithmetic over
/// thousands of children and hundreds of nesting levels stays inside an int.
static const int MAX_UI_ATTRIBUTE_VALUE = 1 << 20;

/// Every number of a UI attribute value is read through these, bounded to
/// +-MAX_UI_ATTRIBUTE_VALUE; a number that is not finite reads as 0.
int ToUIInt(const String& value);
IntVector2 ToUIIntVector2(const String& value);
IntRect ToUIIntRect(const String& value);
float ToUIFloat(const String& value);
Vector2 ToUIVector2(const String& value);

}
