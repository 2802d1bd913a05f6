/*
 * Places, draws and hit-maps one textured quad. SetPosition keeps the float position and hands its
 * floor to the base element, and Transform puts the lost fraction back when it computes screen
 * points. GetBatches sends the four corners through Transform, and ElementToScreen uses it for
 * single points. ScreenToElement undoes the same steps in reverse order.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/Context.h"
#include "engine/core/StringUtils.h"
#include "engine/graphics/Texture2D.h"
#include "engine/math/MathDefs.h"
#include "engine/resource/ResourceCache.h"
#include "engine/ui/UIAttributeValue.h"

#include <cmath>

namespace Urho3D
{

namespace
{

// Float positions may be anything a caller computes; the int the element keeps is saturated, since
// converting a float outside the int range is undefined.
int FloorToInt(float value)
{
    // This is 2^30, which a float holds exactly; the largest int is not exactly representable as a
    // float.
    const float limit = 1073741824.0f;
    // The negated comparison is also true for NaN, which then becomes 0 instead of reaching the
    // cast.
    if (!(value > -limit))
        return value != value ? 0 : -1073741824;
    if (value >= limit)
        return 1073741824;
    // The floor matters below zero: -0.5 becomes -1, where a bare cast would give 0.
    return static_cast<int>(std::floor(value));
}

}

Sprite::Sprite(Context* context) :
    UIElement(context)
{
}

Sprite::~Sprite() = default;

void Sprite::RegisterObject(Context* context)
{
    context->RegisterFactory<Sprite>();
}

bool Sprite::SetAttribute(const String& name, const String& value)
{
    if (name == "Position")
        SetPosition(ToUIVector2(value));
    else if (name == "Texture")
    {
        const String textureName = ParseResourceRefName(value);
        ResourceCache* cache = GetSubsystem<ResourceCache>();
        // An empty name clears the texture, as does a missing cache.
        SetTexture(cache && !textureName.Empty() ? cache->GetResource<Texture2D>(textureName) : nullptr);
    }
    else if (name == "Image Rect")
        SetImageRect(ToUIIntRect(value));
    else if (name == "Hotspot" || name == "Hot Spot")
        SetHotSpot(ToUIIntVector2(value));
    else if (name == "Scale")
        SetScale(ToUIVector2(value));
    else if (name == "Rotation")
        SetRotation(ToUIFloat(value));
    else if (name == "Blend Mode")
        SetBlendMode(ParseBlendMode(value));
    else
        return UIElement::SetAttribute(name, value);
    return true;
}

void Sprite::SetPosition(const Vector2& position)
{
    floatPosition_ = position;
    UIElement::SetPosition(IntVector2(FloorToInt(position.x_), FloorToInt(position.y_)));
}

void Sprite::SetTexture(Texture* texture)
{
    texture_ = texture;
    // Only a rect that is still zero is filled in. After a 64x64 texture, switching to a 128x128
    // one keeps the 64x64 rect until SetFullImageRect or SetImageRect is called.
    if (imageRect_ == IntRect::ZERO)
        SetFullImageRect();
}

void Sprite::SetImageRect(const IntRect& rect)
{
    // A zero rect means "not set yet", so it is ignored rather than stored.
    if (rect != IntRect::ZERO)
        imageRect_ = rect;
}

void Sprite::SetFullImageRect()
{
    if (texture_)
        imageRect_ = IntRect(0, 0, texture_->GetWidth(), texture_->GetHeight());
}

Vector2 Sprite::Transform(const Vector2& point) const
{
    const IntVector2 base = GetScreenPosition();
    // The element's integer screen position already holds the floored float position; add the fraction.
    const Vector2 origin(base.x_ + (floatPosition_.x_ - std::floor(floatPosition_.x_)),
        base.y_ + (floatPosition_.y_ - std::floor(floatPosition_.y_)));
    // The hot spot is subtracted before scaling and turning, so that point lands exactly on the
    // sprite's position whatever the scale and angle. With hot spot (16, 16), the point (16, 16)
    // gives local (0, 0).
    const Vector2 local((point.x_ - hotSpot_.x_) * scale_.x_, (point.y_ - hotSpot_.y_) * scale_.y_);
    const float radians = rotation_ * M_DEGTORAD;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Since y grows downwards, a positive angle turns clockwise: at 90 degrees the local point (1,
    // 0) goes to about (0, 1).
    return Vector2(origin.x_ + local.x_ * c - local.y_ * s, origin.y_ + local.x_ * s + local.y_ * c);
}

void Sprite::GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor)
{
    if (!texture_ || texture_->GetWidth() <= 0 || texture_->GetHeight() <= 0)
        return;
    UIBatch batch(this, blendMode_, currentScissor, texture_, &vertexData);
    // The quad takes the element's size, not the image rect's, so the image is stretched to fit
    // the element.
    const float width = static_cast<float>(GetSize().x_);
    const float height = static_cast<float>(GetSize().y_);
    const Vector2 inv = batch.invTextureSize_;
    const Vector2 uvTopLeft(imageRect_.left_ * inv.x_, imageRect_.top_ * inv.y_);
    const Vector2 uvBottomRight(imageRect_.right_ * inv.x_, imageRect_.bottom_ * inv.y_);
    // Corners run top left, top right, bottom right, bottom left, and the texture coordinates must
    // follow the same order.
    batch.AddQuad(Transform(Vector2(0.0f, 0.0f)), Transform(Vector2(width, 0.0f)), Transform(Vector2(width, height)),
        Transform(Vector2(0.0f, height)), uvTopLeft, Vector2(uvBottomRight.x_, uvTopLeft.y_), uvBottomRight,
        Vector2(uvTopLeft.x_, uvBottomRight.y_));
    UIBatch::AddOrMerge(batch, batches);
}

IntVector2 Sprite::ScreenToElement(const IntVector2& screenPosition)
{
    const IntVector2 screen = UIElement::GetScreenPosition();
    const Vector2 relative(static_cast<float>(screenPosition.x_ - screen.x_), static_cast<float>(screenPosition.y_ - screen.y_));
    // The negated angle turns the point back before the scale is divided out and the hot spot
    // added. At 90 degrees, scale 2 and hot spot (0, 0), a relative point (0, 20) turns to about
    // (20, 0) and ends near (10, 0).
    const float radians = -rotation_ * M_DEGTORAD;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Vector2 local(relative.x_ * c - relative.y_ * s, relative.x_ * s + relative.y_ * c);
    // A zero scale has no inverse, so that direction is left undivided.
    if (scale_.x_ != 0.0f)
        local.x_ /= scale_.x_;
    if (scale_.y_ != 0.0f)
        local.y_ /= scale_.y_;
    return IntVector2(FloorToInt(local.x_ + hotSpot_.x_), FloorToInt(local.y_ + hotSpot_.y_));
}

IntVector2 Sprite::ElementToScreen(const IntVector2& position)
{
    const Vector2 screen = Transform(Vector2(static_cast<float>(position.x_), static_cast<float>(position.y_)));
    return IntVector2(FloorToInt(screen.x_), FloorToInt(screen.y_));
}

}
