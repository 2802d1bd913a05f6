/*
 * Keeps a light's settings within range and derives from them the region it covers: everything for
 * a directional light, a cone for a spot, a sphere for a point light. Setters that change this
 * region call OnBoundingBoxChanged, and OnWorldBoundingBoxUpdate writes the matching box. IsLit
 * tests against the cone or sphere itself, which is tighter than that box. SetAttribute and
 * GetAttribute must list the same names, since a name they don't know goes to Drawable.
 */
#include "engine/graphics/Light.h"

#include "engine/graphics/Texture.h"
#include "engine/math/Sphere.h"
#include "engine/scene/Node.h"

namespace Urho3D
{

static const float SPOT_NEARCLIP = 0.01f;

void BiasParameters::Validate()
{
    constantBias_ = Clamp(constantBias_, -1.0f, 1.0f);
    slopeScaledBias_ = Clamp(slopeScaledBias_, -16.0f, 16.0f);
    normalOffset_ = Max(normalOffset_, 0.0f);
}

void CascadeParameters::Validate()
{
    for (float& split : splits_)
        split = Max(split, 0.0f);
    fadeStart_ = Clamp(fadeStart_, M_EPSILON, 1.0f);
    biasAutoAdjust_ = Max(biasAutoAdjust_, 0.0f);
}

// Counting stops at the first split that is not greater than the one before. With splits 10, 50,
// 20, 0 the count is 2, because 20 does not exceed 50, and GetShadowRange then gives 50.
unsigned CascadeParameters::GetNumSplits() const
{
    unsigned count = 0;
    float last = 0.0f;
    while (count < MAX_CASCADE_SPLITS && splits_[count] > last)
        last = splits_[count++];
    return count;
}

float CascadeParameters::GetShadowRange() const
{
    unsigned count = GetNumSplits();
    return count ? splits_[count - 1] : 0.0f;
}

Light::Light(Context* context) : Drawable(context, DRAWABLE_LIGHT)
{
}

Light::~Light() = default;

void Light::SetLightType(LightType type)
{
    lightType_ = type;
    OnBoundingBoxChanged();
}

void Light::SetRange(float range)
{
    range_ = Max(range, 0.0f);
    OnBoundingBoxChanged();
}

void Light::SetFov(float fov)
{
    fov_ = Clamp(fov, 0.0f, 179.0f);
    OnBoundingBoxChanged();
}

void Light::SetAspectRatio(float aspectRatio)
{
    aspectRatio_ = Max(aspectRatio, M_EPSILON);
    OnBoundingBoxChanged();
}

void Light::SetShadowBias(const BiasParameters& parameters)
{
    // Validation runs on the stored copy, so the caller's struct keeps its values while a constant
    // bias of 2 is held here as 1.
    shadowBias_ = parameters;
    shadowBias_.Validate();
}

void Light::SetShadowCascade(const CascadeParameters& parameters)
{
    shadowCascade_ = parameters;
    shadowCascade_.Validate();
}

void Light::SetRampTexture(Texture* texture)
{
    rampTexture_ = texture;
}

void Light::SetShapeTexture(Texture* texture)
{
    shapeTexture_ = texture;
}

Frustum Light::GetFrustum() const
{
    Node* node = GetNode();
    // The scale is fixed at 1, so scaling the node does not stretch the cone; its length comes
    // from range_ alone.
    Matrix3x4 transform = node ? Matrix3x4(node->GetWorldPosition(), node->GetWorldRotation(), 1.0f)
                               : Matrix3x4::IDENTITY;
    Frustum frustum;
    // The far plane is at least 0.02, twice the near plane, so a light with range 0 still gets a
    // frustum with some depth.
    frustum.Define(fov_, aspectRatio_, 1.0f, SPOT_NEARCLIP, Max(range_, 2.0f * SPOT_NEARCLIP), transform);
    return frustum;
}

Vector3 Light::GetDirection() const
{
    Node* node = GetNode();
    return node ? node->GetWorldDirection() : Vector3::FORWARD;
}

float Light::GetFade(float cameraDistance) const
{
    float drawDistance = GetDrawDistance();
    // These cases mean no fading, and they also keep the divisor below positive. With a fade
    // distance of 60 and a draw distance of 100, a camera at 80 gets 1 - 20 / 40 = 0.5, and one at
    // 100 or beyond gets 0.
    if (drawDistance <= 0.0f || fadeDistance_ <= 0.0f || fadeDistance_ >= drawDistance || cameraDistance <= fadeDistance_)
        return 1.0f;
    return Clamp(1.0f - (cameraDistance - fadeDistance_) / (drawDistance - fadeDistance_), 0.0f, 1.0f);
}

bool Light::IsLit(const BoundingBox& worldBox) const
{
    switch (lightType_)
    {
    case LIGHT_DIRECTIONAL:
        return true;
    case LIGHT_SPOT:
        // A box that is only partly inside counts as lit.
        return GetFrustum().IsInsideFast(worldBox) != OUTSIDE;
    case LIGHT_POINT:
    default:
    {
        Node* node = GetNode();
        Sphere sphere(node ? node->GetWorldPosition() : Vector3::ZERO, range_);
        return sphere.IsInside(worldBox) != OUTSIDE;
    }
    }
}

void Light::OnWorldBoundingBoxUpdate()
{
    Node* node = GetNode();
    switch (lightType_)
    {
    case LIGHT_DIRECTIONAL:
        // Reaches everywhere: kept in the octree's root.
        worldBoundingBox_.Define(-M_LARGE_VALUE, M_LARGE_VALUE);
        break;
    case LIGHT_SPOT:
    {
        Frustum frustum = GetFrustum();
        worldBoundingBox_ = BoundingBox(frustum.vertices_, NUM_FRUSTUM_VERTICES);
        break;
    }
    case LIGHT_POINT:
    default:
    {
        Vector3 center = node ? node->GetWorldPosition() : Vector3::ZERO;
        worldBoundingBox_ = BoundingBox(center - Vector3(range_, range_, range_), center + Vector3(range_, range_, range_));
        break;
    }
    }
}

bool Light::SetAttribute(const String& name, const Variant& value)
{
    // Values go through the setters so that clamping and bounding box updates apply here too. The
    // type is clamped before the cast, so 7 becomes 2.
    if (name == "Light Type")
        SetLightType(static_cast<LightType>(Clamp(value.GetInt(), 0, 2)));
    else if (name == "Color")
        SetColor(value.GetColor());
    else if (name == "Brightness Multiplier")
        SetBrightness(value.GetFloat());
    else if (name == "Range")
        SetRange(value.GetFloat());
    else if (name == "Spot FOV")
        SetFov(value.GetFloat());
    else if (name == "Fade Distance")
        SetFadeDistance(value.GetFloat());
    else if (name == "Specular Intensity")
        SetSpecularIntensity(value.GetFloat());
    else
        return Drawable::SetAttribute(name, value);
    return true;
}

Variant Light::GetAttribute(const String& name) const
{
    if (name == "Light Type")
        return static_cast<int>(lightType_);
    if (name == "Color")
        return color_;
    if (name == "Brightness Multiplier")
        return brightness_;
    if (name == "Range")
        return range_;
    if (name == "Spot FOV")
        return fov_;
    if (name == "Fade Distance")
        return fadeDistance_;
    if (name == "Specular Intensity")
        return specularIntensity_;
    return Drawable::GetAttribute(name);
}

}
