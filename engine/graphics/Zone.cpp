/*
 * Gives a zone its box, a point test and access to its settings by name. Named attributes go
 * through the same setters as direct calls, so the lower limit of 0 on fog distances holds there
 * too, and names not listed here pass on to Drawable.
 */
#include "engine/graphics/Zone.h"

#include "engine/scene/Node.h"

namespace Urho3D
{

static const float DEFAULT_ZONE_SIZE = 1000.0f;

Zone::Zone(Context* context) : Drawable(context, DRAWABLE_ZONE)
{
    boundingBox_ = BoundingBox(-DEFAULT_ZONE_SIZE, DEFAULT_ZONE_SIZE);
}

Zone::~Zone() = default;

void Zone::SetBoundingBox(const BoundingBox& box)
{
    boundingBox_ = box;
    OnBoundingBoxChanged();
}

bool Zone::IsInside(const Vector3& worldPoint) const
{
    Node* node = GetNode();
    // The box is in node space, so the point is brought there first: an unrotated, unscaled node
    // at x = 10 turns world x = 12 into 2. Without a node the point is taken as local.
    Vector3 local = node ? node->GetWorldTransform().Inverse() * worldPoint : worldPoint;
    return boundingBox_.IsInside(local) != OUTSIDE;
}

bool Zone::SetAttribute(const String& name, const Variant& value)
{
    if (name == "Ambient Color")
        SetAmbientColor(value.GetColor());
    else if (name == "Fog Color")
        SetFogColor(value.GetColor());
    else if (name == "Fog Start")
        SetFogStart(value.GetFloat());
    else if (name == "Fog End")
        SetFogEnd(value.GetFloat());
    else if (name == "Priority")
        SetPriority(value.GetInt());
    else
        return Drawable::SetAttribute(name, value);
    return true;
}

Variant Zone::GetAttribute(const String& name) const
{
    if (name == "Ambient Color")
        return ambientColor_;
    if (name == "Fog Color")
        return fogColor_;
    if (name == "Fog Start")
        return fogStart_;
    if (name == "Fog End")
        return fogEnd_;
    if (name == "Priority")
        return priority_;
    return Drawable::GetAttribute(name);
}

}
