#pragma once

#include "engine/graphics/Drawable.h"
#include "engine/math/Color.h"

namespace Urho3D
{

/// A volume with its own ambient light and fog. The camera's zone gives the fog of the whole view.
class Zone : public Drawable
{
    URHO3D_OBJECT(Zone, Drawable);

public:
    explicit Zone(Context* context);
    ~Zone() override;

    /// The volume in the node's space.
    void SetBoundingBox(const BoundingBox& box);
    void SetAmbientColor(const Color& color) { ambientColor_ = color; }
    void SetFogColor(const Color& color) { fogColor_ = color; }
    void SetFogStart(float start) { fogStart_ = Max(start, 0.0f); }
    void SetFogEnd(float end) { fogEnd_ = Max(end, 0.0f); }
    /// Of overlapping zones the one with the highest priority wins.
    void SetPriority(int priority) { priority_ = priority; }
    void SetOverride(bool enable) { override_ = enable; }

    const Color& GetAmbientColor() const { return ambientColor_; }
    const Color& GetFogColor() const { return fogColor_; }
    float GetFogStart() const { return fogStart_; }
    float GetFogEnd() const { return fogEnd_; }
    int GetPriority() const { return priority_; }
    bool GetOverride() const { return override_; }
    /// Whether a world point lies in the zone's (possibly rotated) volume.
    bool IsInside(const Vector3& worldPoint) const;

    bool SetAttribute(const String& name, const Variant& value) override;
    Variant GetAttribute(const String& name) const override;

private:
    Color ambientColor_{0.1f, 0.1f, 0.1f, 1.0f};
    Color fogColor_{0.0f, 0.0f, 0.0f, 1.0f};
    float fogStart_{250.0f};
    float fogEnd_{1000.0f};
    int priority_{};
    bool override_{};
};

}
