/*
 * Turns a node's placement and a few lens settings into matrices, frustums and conversions between
 * screen and world. The setters clamp or reject unusable values on the way in, so the later maths
 * can divide by zoom. No derived result is cached: each query works from the current node
 * transform and fields, so no update call is needed after a change. GetEffectiveWorldTransform and
 * GetHalfViewSize are the common base of the screen conversions, and the orthographic flag picks
 * the formula.
 */
#include "engine/graphics/Camera.h"

#include "engine/scene/Node.h"

namespace Urho3D
{

static const float MIN_NEARCLIP = 0.01f;
static const float MAX_FOV = 160.0f;

Camera::Camera(Context* context) : Component(context)
{
}

Camera::~Camera() = default;

void Camera::SetNearClip(float nearClip)
{
    nearClip_ = Max(nearClip, MIN_NEARCLIP);
}

void Camera::SetFarClip(float farClip)
{
    // Limited by the fixed minimum and not by nearClip_, so the two clips can be set in either
    // order; GetProjection and GetSplitFrustum keep far beyond near.
    farClip_ = Max(farClip, MIN_NEARCLIP);
}

void Camera::SetFov(float fov)
{
    fov_ = Clamp(fov, 0.0f, MAX_FOV);
}

void Camera::SetOrthoSize(float orthoSize)
{
    orthoSize_ = Max(orthoSize, M_EPSILON);
}

void Camera::SetAspectRatio(float aspectRatio)
{
    // A zero or negative ratio is ignored and the previous one stays, where the neighbouring
    // setters clamp instead.
    if (aspectRatio > M_EPSILON)
        aspectRatio_ = aspectRatio;
}

void Camera::SetZoom(float zoom)
{
    zoom_ = Max(zoom, M_EPSILON);
}

float Camera::GetNearClip() const
{
    // An orthographic view reaches back to the camera plane.
    return orthographic_ ? 0.0f : nearClip_;
}

Matrix3x4 Camera::GetEffectiveWorldTransform() const
{
    Node* node = GetNode();
    // A camera without a node sees from the world origin, unrotated.
    if (!node)
        return Matrix3x4::IDENTITY;
    return Matrix3x4(node->GetWorldPosition(), node->GetWorldRotation(), 1.0f);
}

Matrix3x4 Camera::GetView() const
{
    return GetEffectiveWorldTransform().Inverse();
}

Matrix4 Camera::GetProjection() const
{
    float farClip = Max(farClip_, GetNearClip() + M_LARGE_EPSILON);
    if (orthographic_)
        return Matrix4::Orthographic(orthoSize_, aspectRatio_, GetNearClip(), farClip, zoom_);
    return Matrix4::Perspective(fov_, aspectRatio_, nearClip_, farClip, zoom_);
}

Frustum Camera::GetFrustum() const
{
    return GetSplitFrustum(GetNearClip(), farClip_).Transformed(GetEffectiveWorldTransform());
}

Frustum Camera::GetViewSpaceFrustum() const
{
    return GetSplitFrustum(GetNearClip(), farClip_);
}

Frustum Camera::GetSplitFrustum(float nearClip, float farClip) const
{
    Frustum frustum;
    // The request is cut to the camera's own range: with clips 0.1 and 1000, a split from 0 to 50
    // becomes 0.1 to 50. The last Max leaves some depth even when the request is empty or
    // reversed.
    nearClip = Max(nearClip, GetNearClip());
    farClip = Max(Min(farClip, farClip_), nearClip + M_LARGE_EPSILON);
    if (orthographic_)
        frustum.DefineOrtho(orthoSize_, aspectRatio_, zoom_, nearClip, farClip);
    else
        frustum.Define(fov_, aspectRatio_, zoom_, nearClip, farClip);
    return frustum;
}

Vector2 Camera::GetHalfViewSize() const
{
    // Perspective gives the half height at depth 1, so 90 degrees at zoom 1 yields 1. Orthographic
    // size 20 at zoom 2 yields 5 at every depth.
    float halfHeight = orthographic_ ? orthoSize_ * 0.5f / zoom_ : Tan(fov_ * 0.5f) / zoom_;
    return Vector2(halfHeight * aspectRatio_, halfHeight);
}

Ray Camera::GetScreenRay(float x, float y) const
{
    Vector2 half = GetHalfViewSize();
    float ndcX = 2.0f * x - 1.0f;
    // Screen y grows downwards but view y upwards, hence the flip: (0.75, 0.25) becomes (0.5,
    // 0.5).
    float ndcY = 1.0f - 2.0f * y;
    Matrix3x4 transform = GetEffectiveWorldTransform();
    if (orthographic_)
    {
        Vector3 origin(ndcX * half.x_, ndcY * half.y_, 0.0f);
        return Ray(transform * origin, transform.RotationMatrix() * Vector3::FORWARD);
    }
    Vector3 direction(ndcX * half.x_, ndcY * half.y_, 1.0f);
    return Ray(transform.Translation(), transform.RotationMatrix() * direction);
}

Vector2 Camera::WorldToScreenPoint(const Vector3& worldPos) const
{
    Vector3 viewPos = GetView() * worldPos;
    Vector2 half = GetHalfViewSize();
    float depth = orthographic_ ? 1.0f : viewPos.z_;
    // A point level with the camera plane has no depth to divide by, so a tiny one stands in.
    if (Abs(depth) < M_EPSILON)
        depth = M_EPSILON;
    float ndcX = viewPos.x_ / (depth * half.x_);
    float ndcY = viewPos.y_ / (depth * half.y_);
    return Vector2(0.5f + 0.5f * ndcX, 0.5f - 0.5f * ndcY);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPos) const
{
    Vector2 half = GetHalfViewSize();
    float ndcX = 2.0f * screenPos.x_ - 1.0f;
    float ndcY = 1.0f - 2.0f * screenPos.y_;
    // Undoes the perspective divide of WorldToScreenPoint: with half size 1, screen (0.75, 0.5) at
    // depth 10 gives view position (5, 0, 10).
    float scale = orthographic_ ? 1.0f : screenPos.z_;
    Vector3 viewPos(ndcX * half.x_ * scale, ndcY * half.y_ * scale, screenPos.z_);
    return GetEffectiveWorldTransform() * viewPos;
}

float Camera::GetDistance(const Vector3& worldPos) const
{
    if (orthographic_)
        return Abs((GetView() * worldPos).z_);
    return (worldPos - GetEffectiveWorldTransform().Translation()).Length();
}

bool Camera::SetAttribute(const String& name, const Variant& value)
{
    // Going through the setters gives attribute values the same limits as direct calls.
    if (name == "Near Clip")
        SetNearClip(value.GetFloat());
    else if (name == "Far Clip")
        SetFarClip(value.GetFloat());
    else if (name == "FOV")
        SetFov(value.GetFloat());
    else if (name == "Aspect Ratio")
        SetAspectRatio(value.GetFloat());
    else if (name == "Zoom")
        SetZoom(value.GetFloat());
    else if (name == "Orthographic")
        SetOrthographic(value.GetBool());
    else if (name == "Ortho Size")
        SetOrthoSize(value.GetFloat());
    else
        return Component::SetAttribute(name, value);
    return true;
}

Variant Camera::GetAttribute(const String& name) const
{
    // Reads the field because GetNearClip reports 0 while orthographic, which would hide the
    // stored value.
    if (name == "Near Clip")
        return nearClip_;
    if (name == "Far Clip")
        return farClip_;
    if (name == "FOV")
        return fov_;
    if (name == "Aspect Ratio")
        return aspectRatio_;
    if (name == "Zoom")
        return zoom_;
    if (name == "Orthographic")
        return orthographic_;
    if (name == "Ortho Size")
        return orthoSize_;
    return Component::GetAttribute(name);
}

}
