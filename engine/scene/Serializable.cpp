/*
 * Fallback attribute access: every write is refused and every read gives an empty value.
 */
#include "engine/scene/Serializable.h"

namespace Urho3D
{

bool Serializable::SetAttribute(const String&, const Variant&)
{
    return false;
}

Variant Serializable::GetAttribute(const String&) const
{
    return Variant();
}

}
