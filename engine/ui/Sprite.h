/*
 * Adds a float position, hot spot, scale and rotation to a UI element, and overrides drawing and
 * both coordinate conversions to take them into account. The setters for hot spot, scale and
 * rotation only store values, which are read again on the next draw or conversion, so their order
 * does not matter.
 */
#pragma once

#include "engine/graphics/GraphicsDefs.h"
#include "engine/ui/UIElement.h"

namespace Urho3D
{

class Texture;

/// A textured quad placed at a sub-pixel position, turned about its hot spot and scaled. Draws nothing
/// without a texture.
class Sprite : public UIElement
{
    URHO3D_OBJECT(Sprite, UIElement);

public:
    explicit Sprite(Context* context);
    ~Sprite() override;

    static void RegisterObject(Context* context);

    bool SetAttribute(const String& name, const String& value) override;
    void GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor) override;
    IntVector2 ScreenToElement(const IntVector2& screenPosition) override;
    IntVector2 ElementToScreen(const IntVector2& position) override;

    // Hides the base element's integer overloads, so calls on a Sprite come here and keep both
    // stored positions in step.
    void SetPosition(const Vector2& position);
    void SetPosition(float x, float y) { SetPosition(Vector2(x, y)); }
    void SetHotSpot(const IntVector2& hotSpot) { hotSpot_ = hotSpot; }
    void SetHotSpot(int x, int y) { hotSpot_ = IntVector2(x, y); }
    void SetScale(const Vector2& scale) { scale_ = scale; }
    void SetScale(float x, float y) { scale_ = Vector2(x, y); }
    void SetScale(float scale) { scale_ = Vector2(scale, scale); }
    /// Degrees, clockwise on screen.
    void SetRotation(float angle) { rotation_ = angle; }
    void SetTexture(Texture* texture);
    void SetImageRect(const IntRect& rect);
    void SetFullImageRect();
    void SetBlendMode(BlendMode mode) { blendMode_ = mode; }

    // Returns the position as given, before flooring.
    const Vector2& GetPosition() const { return floatPosition_; }
    const IntVector2& GetHotSpot() const { return hotSpot_; }
    const Vector2& GetScale() const { return scale_; }
    float GetRotation() const { return rotation_; }
    Texture* GetTexture() const { return texture_; }
    const IntRect& GetImageRect() const { return imageRect_; }
    BlendMode GetBlendMode() const { return blendMode_; }

private:
    /// Screen position of an element-space point, with hot spot, scale and rotation.
    Vector2 Transform(const Vector2& point) const;

    // The base element holds the floor of this value; write it through SetPosition only, or the
    // two drift apart.
    Vector2 floatPosition_;
    IntVector2 hotSpot_;
    Vector2 scale_{1.0f, 1.0f};
    float rotation_{};
    // Shared ownership keeps the texture alive while the sprite uses it.
    SharedPtr<Texture> texture_;
    IntRect imageRect_;
    BlendMode blendMode_{BLEND_ALPHA};
};

}
