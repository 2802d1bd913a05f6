#pragma once

#include "engine/graphics/GraphicsDefs.h"
#include "engine/math/Frustum.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

namespace Urho3D
{

static const float DEFAULT_NEARCLIP = 0.1f;
static const float DEFAULT_FARCLIP = 1000.0f;
static const float DEFAULT_CAMERA_FOV = 45.0f;
static const float DEFAULT_ORTHOSIZE = 20.0f;

/// The eye a viewport looks through: the node's position and rotation (its scale is ignored), looking along +z.
class Camera : public Component
{
    URHO3D_OBJECT(Camera, Component);

public:
    explicit Camera(Context* context);
    ~Camera() override;

    void SetNearClip(float nearClip);
    void SetFarClip(float farClip);
    /// Vertical field of view in degrees.
    void SetFov(float fov);
    /// Visible height of an orthographic camera.
    void SetOrthoSize(float orthoSize);
    void SetAspectRatio(float aspectRatio);
    /// With auto aspect ratio the viewport sets the aspect ratio from its size every frame.
    void SetAutoAspectRatio(bool enable) { autoAspectRatio_ = enable; }
    void SetZoom(float zoom);
    void SetOrthographic(bool enable) { orthographic_ = enable; }
    void SetViewMask(unsigned mask) { viewMask_ = mask; }
    void SetLodBias(float bias) { lodBias_ = Max(bias, M_EPSILON); }
    void SetFillMode(FillMode mode) { fillMode_ = mode; }

    float GetNearClip() const;
    float GetFarClip() const { return farClip_; }
    float GetFov() const { return fov_; }
    float GetOrthoSize() const { return orthoSize_; }
    float GetAspectRatio() const { return aspectRatio_; }
    bool GetAutoAspectRatio() const { return autoAspectRatio_; }
    float GetZoom() const { return zoom_; }
    bool IsOrthographic() const { return orthographic_; }
    unsigned GetViewMask() const { return viewMask_; }
    float GetLodBias() const { return lodBias_; }
    FillMode GetFillMode() const { return fillMode_; }

    /// Node position and rotation without scale.
    Matrix3x4 GetEffectiveWorldTransform() const;
    /// World to view space.
    Matrix3x4 GetView() const;
    /// View to OpenGL clip space.
    Matrix4 GetProjection() const;
    Frustum GetFrustum() const;
    /// View-space frustum between two depths.
    Frustum GetSplitFrustum(float nearClip, float farClip) const;
    Frustum GetViewSpaceFrustum() const;
    /// Ray through normalised screen coordinates: (0, 0) top left, (1, 1) bottom right.
    Ray GetScreenRay(float x, float y) const;
    /// Normalised screen position of a world point.
    Vector2 WorldToScreenPoint(const Vector3& worldPos) const;
    /// World point at normalised screen (x, y) and view depth z.
    Vector3 ScreenToWorldPoint(const Vector3& screenPos) const;
    /// Half of the view's height and width at depth 1 (or the half ortho size).
    Vector2 GetHalfViewSize() const;
    /// Distance of a world point from the camera (its view depth when orthographic).
    float GetDistance(const Vector3& worldPos) const;

    bool SetAttribute(const String& name, const Variant& value) override;
    Variant GetAttribute(const String& name) const override;

private:
    float nearClip_{DEFAULT_NEARCLIP};
    float farClip_{DEFAULT_FARCLIP};
    float fov_{DEFAULT_CAMERA_FOV};
    float orthoSize_{DEFAULT_ORTHOSIZE};
    float aspectRatio_{1.0f};
    float zoom_{1.0f};
    float lodBias_{1.0f};
    unsigned viewMask_{DEFAULT_VIEWMASK};
    FillMode fillMode_{FILL_SOLID};
    bool autoAspectRatio_{true};
    bool orthographic_{};
};

}
