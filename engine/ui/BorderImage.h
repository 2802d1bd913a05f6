#pragma once

#include "engine/graphics/GraphicsDefs.h"
#include "engine/ui/UIElement.h"

namespace Urho3D
{

class Texture;

/// A textured rectangle with an optional nine-patch border; without a texture it is drawn as a flat
/// rectangle in the element's colour.
class BorderImage : public UIElement
{
    URHO3D_OBJECT(BorderImage, UIElement);

public:
    explicit BorderImage(Context* context);
    ~BorderImage() override;

    static void RegisterObject(Context* context);

    bool SetAttribute(const String& name, const String& value) override;
    void GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor) override;

    void SetTexture(Texture* texture);
    /// Pixels of the texture to draw; zero means the whole texture.
    void SetImageRect(const IntRect& rect);
    void SetFullImageRect();
    /// Widths of the border on the element.
    void SetBorder(const IntRect& rect);
    /// Widths of the border in the texture; zero means the same as the element border.
    void SetImageBorder(const IntRect& rect);
    void SetHoverOffset(const IntVector2& offset) { hoverOffset_ = offset; }
    void SetHoverOffset(int x, int y) { hoverOffset_ = IntVector2(x, y); }
    void SetBlendMode(BlendMode mode) { blendMode_ = mode; }
    void SetTiled(bool enable) { tiled_ = enable; }

    Texture* GetTexture() const { return texture_; }
    const IntRect& GetImageRect() const { return imageRect_; }
    const IntRect& GetBorder() const { return border_; }
    const IntRect& GetImageBorder() const { return imageBorder_; }
    const IntVector2& GetHoverOffset() const { return hoverOffset_; }
    BlendMode GetBlendMode() const { return blendMode_; }
    bool IsTiled() const { return tiled_; }

protected:
    /// Adds the image (or flat rectangle) with an offset into the texture.
    void GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor,
        const IntVector2& offset);

    SharedPtr<Texture> texture_;
    IntRect imageRect_;
    IntRect border_;
    IntRect imageBorder_;
    IntVector2 hoverOffset_;
    BlendMode blendMode_{BLEND_ALPHA};
    bool tiled_{};
};

}
