/*
 * Reads the numbers of layout and style strings by handing the text to the plain string
 * conversions and then clamping each component by itself, so one oversized number leaves the
 * others in the same vector or rectangle as they were.
 */
#include "engine/ui/UIAttributeValue.h"

#include "engine/core/StringUtils.h"

#include <cmath>

namespace Urho3D
{

namespace
{

// The plain conversions already stop at the int range; this narrows them to what the layout can add up.
int Bounded(int number)
{
    return number < -MAX_UI_ATTRIBUTE_VALUE ? -MAX_UI_ATTRIBUTE_VALUE
        : number > MAX_UI_ATTRIBUTE_VALUE   ? MAX_UI_ATTRIBUTE_VALUE
                                            : number;
}

float Bounded(float number)
{
    const float limit = static_cast<float>(MAX_UI_ATTRIBUTE_VALUE);
    // The test comes before the clamp because NaN compares false with both limits and would pass
    // through unchanged; infinity becomes 0 too, not the limit.
    if (!std::isfinite(number))
        return 0.0f;
    return number < -limit ? -limit : number > limit ? limit : number;
}

}

int ToUIInt(const String& value)
{
    return Bounded(ToInt(value));
}

IntVector2 ToUIIntVector2(const String& value)
{
    const IntVector2 v = ToIntVector2(value);
    return IntVector2(Bounded(v.x_), Bounded(v.y_));
}

IntRect ToUIIntRect(const String& value)
{
    const IntRect r = ToIntRect(value);
    return IntRect(Bounded(r.left_), Bounded(r.top_), Bounded(r.right_), Bounded(r.bottom_));
}

float ToUIFloat(const String& value)
{
    return Bounded(ToFloat(value));
}

Vector2 ToUIVector2(const String& value)
{
    const Vector2 v = ToVector2(value);
    return Vector2(Bounded(v.x_), Bounded(v.y_));
}

}
