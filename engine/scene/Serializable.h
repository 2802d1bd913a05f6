#pragma once

#include "engine/core/Object.h"
#include "engine/core/Variant.h"

namespace Urho3D
{

/// An object whose attributes can be read and written by name, which is how attribute animation
/// reaches them.
class Serializable : public Object
{
    URHO3D_OBJECT(Serializable, Object);

public:
    explicit Serializable(Context* context) : Object(context) {}

    /// False for an unknown attribute or a value of the wrong type.
    virtual bool SetAttribute(const String& name, const Variant& value);
    /// Empty for an unknown attribute.
    virtual Variant GetAttribute(const String& name) const;
};

}
