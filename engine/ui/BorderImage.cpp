/*
 * Draws a rectangle cut from a texture, either as one quad or as nine patches. Attributes arrive
 * as text, are parsed and go through the same setters that code uses. The public GetBatches picks
 * the hover offset and forwards to the protected overload, which subclasses call with an offset of
 * their own to show another state from the same texture. That overload builds one batch for the
 * element and hands it to UIBatch::AddOrMerge.
 */
#include "engine/ui/BorderImage.h"

#include "engine/core/Context.h"
#include "engine/core/StringUtils.h"
#include "engine/graphics/Texture2D.h"
#include "engine/resource/ResourceCache.h"
#include "engine/ui/UIAttributeValue.h"

namespace Urho3D
{

BorderImage::BorderImage(Context* context) :
    UIElement(context)
{
}

BorderImage::~BorderImage() = default;

void BorderImage::RegisterObject(Context* context)
{
    context->RegisterFactory<BorderImage>();
}

// Names not handled here go on to UIElement, whose result tells the caller whether the attribute
// was known.
bool BorderImage::SetAttribute(const String& name, const String& value)
{
    if (name == "Texture")
    {
        const String textureName = ParseResourceRefName(value);
        ResourceCache* cache = GetSubsystem<ResourceCache>();
        // An empty name or an absent resource cache clears the texture.
        SetTexture(cache && !textureName.Empty() ? cache->GetResource<Texture2D>(textureName) : nullptr);
    }
    else if (name == "Image Rect")
        SetImageRect(ToUIIntRect(value));
    else if (name == "Border")
        SetBorder(ToUIIntRect(value));
    else if (name == "Image Border")
        SetImageBorder(ToUIIntRect(value));
    else if (name == "Hover Image Offset")
        SetHoverOffset(ToUIIntVector2(value));
    else if (name == "Blend Mode")
        SetBlendMode(ParseBlendMode(value));
    else if (name == "Tiled")
        SetTiled(ToBool(value));
    else
        return UIElement::SetAttribute(name, value);
    return true;
}

void BorderImage::SetTexture(Texture* texture)
{
    texture_ = texture;
    // A rectangle chosen earlier survives a change of texture, so "Image Rect" may be set before
    // or after "Texture".
    if (imageRect_ == IntRect::ZERO)
        SetFullImageRect();
}

void BorderImage::SetImageRect(const IntRect& rect)
{
    // A zero rectangle leaves the current one in place; SetFullImageRect is the call that selects
    // the whole texture.
    if (rect != IntRect::ZERO)
        imageRect_ = rect;
}

void BorderImage::SetFullImageRect()
{
    if (texture_)
        imageRect_ = IntRect(0, 0, texture_->GetWidth(), texture_->GetHeight());
}

void BorderImage::SetBorder(const IntRect& rect)
{
    // Negative widths are clamped to zero, since they would push the patch edges outside the
    // element.
    border_ = IntRect(std::max(rect.left_, 0), std::max(rect.top_, 0), std::max(rect.right_, 0), std::max(rect.bottom_, 0));
}

void BorderImage::SetImageBorder(const IntRect& rect)
{
    imageBorder_ = IntRect(std::max(rect.left_, 0), std::max(rect.top_, 0), std::max(rect.right_, 0),
        std::max(rect.bottom_, 0));
}

void BorderImage::GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor)
{
    GetBatches(batches, vertexData, currentScissor, hovering_ || selected_ ? hoverOffset_ : IntVector2::ZERO);
}

void BorderImage::GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor,
    const IntVector2& offset)
{
    Texture* texture = texture_;
    // A texture that never got pixels (headless, failed upload) draws like no texture.
    if (texture && (texture->GetWidth() <= 0 || texture->GetHeight() <= 0))
        texture = nullptr;
    // Replacing ignores alpha, so a partly transparent element switches to alpha blending to let
    // its background show through.
    UIBatch batch(this, blendMode_ == BLEND_REPLACE && GetDerivedOpacity() < 1.0f ? BLEND_ALPHA : blendMode_,
        currentScissor, texture, &vertexData);

    const IntVector2& size = GetSize();
    if (!texture)
    {
        batch.AddQuad(0.0f, 0.0f, static_cast<float>(size.x_), static_cast<float>(size.y_), 0, 0, 1, 1);
        UIBatch::AddOrMerge(batch, batches);
        return;
    }

    // The offset moves only the origin of the source rectangle; its size stays the same. An image
    // at (0, 0) with offset (16, 0) reads from x = 16.
    const IntVector2 topLeft(imageRect_.left_ + offset.x_, imageRect_.top_ + offset.y_);
    const IntRect uvBorder = imageBorder_ == IntRect::ZERO ? border_ : imageBorder_;
    const int imageWidth = imageRect_.Width();
    const int imageHeight = imageRect_.Height();

    // The element border alone decides between one quad and nine patches; an image border without
    // it has no effect.
    if (border_ == IntRect::ZERO)
    {
        batch.AddQuad(0.0f, 0.0f, static_cast<float>(size.x_), static_cast<float>(size.y_), topLeft.x_, topLeft.y_,
            imageWidth, imageHeight);
        UIBatch::AddOrMerge(batch, batches);
        return;
    }

    // Nine patches: corners keep their size, edges and centre stretch.
    const int xs[4] = {0, border_.left_, size.x_ - border_.right_, size.x_};
    // An element 100 by 40 with borders of 8 gets xs 0, 8, 92, 100 and ys 0, 8, 32, 40. If the
    // image is 32 wide with image borders of 4, us is 0, 4, 28, 32, so the 24 middle pixels
    // stretch over 84.
    const int ys[4] = {0, border_.top_, size.y_ - border_.bottom_, size.y_};
    const int us[4] = {0, uvBorder.left_, imageWidth - uvBorder.right_, imageWidth};
    const int vs[4] = {0, uvBorder.top_, imageHeight - uvBorder.bottom_, imageHeight};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            const int width = xs[column + 1] - xs[column];
            const int height = ys[row + 1] - ys[row];
            const int texWidth = us[column + 1] - us[column];
            const int texHeight = vs[row + 1] - vs[row];
            // A side without a border, or borders that use up the whole size, leave patches with
            // no area or a negative one; these are skipped.
            if (width <= 0 || height <= 0 || texWidth <= 0 || texHeight <= 0)
                continue;
            batch.AddQuad(static_cast<float>(xs[column]), static_cast<float>(ys[row]), static_cast<float>(width),
                static_cast<float>(height), topLeft.x_ + us[column], topLeft.y_ + vs[row], texWidth, texHeight);
        }
    }
    UIBatch::AddOrMerge(batch, batches);
}

}
