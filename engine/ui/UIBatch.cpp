/*
 * Turns an element's quads into vertices appended to a float vector that batches share, each batch
 * recording the range it wrote. The constructor takes the start of the range and the element's
 * colour, AddQuad appends and moves the end, and AddOrMerge hands the finished batch to a list.
 * Because a range reaches to the vector's current end, one batch has to be filled completely
 * before quads go to the next.
 */
#include "engine/ui/UIBatch.h"

#include "engine/graphics/Texture.h"
#include "engine/ui/UIElement.h"

#include <cstring>

namespace Urho3D
{

namespace
{

// Copies the bits of the colour into a float's storage so it can sit among the other floats of a
// vertex. The result is no usable number: 0xffffffff, for one, is a NaN pattern.
float PackColor(unsigned color)
{
    float packed;
    std::memcpy(&packed, &color, sizeof packed);
    return packed;
}

Color Lerp(const Color& a, const Color& b, float t)
{
    return Color(a.r_ + (b.r_ - a.r_) * t, a.g_ + (b.g_ - a.g_) * t, a.b_ + (b.b_ - a.b_) * t,
        a.a_ + (b.a_ - a.a_) * t);
}

}

UIBatch::UIBatch(UIElement* element, BlendMode blendMode, const IntRect& scissor, Texture* texture,
    std::vector<float>* vertexData) :
    element_(element),
    blendMode_(blendMode),
    scissor_(scissor),
    texture_(texture),
    vertexData_(vertexData),
    vertexStart_(vertexData ? static_cast<unsigned>(vertexData->size()) : 0),
    vertexEnd_(vertexStart_)
{
    // Without a usable texture the factors stay 1, so there is no division by zero.
    if (texture && texture->GetWidth() > 0 && texture->GetHeight() > 0)
        invTextureSize_ = Vector2(1.0f / texture->GetWidth(), 1.0f / texture->GetHeight());
    SetDefaultColor();
}

void UIBatch::SetColor(const Color& color, bool overrideAlpha)
{
    if (!element_)
        overrideAlpha = true;
    useGradient_ = false;
    const float opacity = element_ ? element_->GetDerivedOpacity() : 1.0f;
    Color result = color;
    if (!overrideAlpha)
        result.a_ *= opacity;
    color_ = result.ToUInt();
}

void UIBatch::SetDefaultColor()
{
    if (!element_)
    {
        color_ = 0xffffffffu;
        useGradient_ = false;
        return;
    }
    useGradient_ = element_->HasColorGradient();
    color_ = element_->GetDerivedColor().ToUInt();
}

// Blends along the top and bottom edges first, then between them: x = 25 in an element 100 wide
// takes a quarter of the right colours. Points outside the element get the edge colour, and a side
// of length 0 counts as position 0 instead of dividing by zero.
unsigned UIBatch::GetInterpolatedColor(float x, float y) const
{
    const IntVector2& size = element_->GetSize();
    const float tx = size.x_ > 0 ? std::min(std::max(x / size.x_, 0.0f), 1.0f) : 0.0f;
    const float ty = size.y_ > 0 ? std::min(std::max(y / size.y_, 0.0f), 1.0f) : 0.0f;
    const Color top = Lerp(element_->GetColor(C_TOPLEFT), element_->GetColor(C_TOPRIGHT), tx);
    const Color bottom = Lerp(element_->GetColor(C_BOTTOMLEFT), element_->GetColor(C_BOTTOMRIGHT), tx);
    Color color = Lerp(top, bottom, ty);
    color.a_ *= element_->GetDerivedOpacity();
    return color.ToUInt();
}

void UIBatch::PushVertex(float x, float y, unsigned color, float u, float v)
{
    const float vertex[UI_VERTEX_SIZE] = {x, y, 0.0f, PackColor(color), u, v};
    vertexData_->insert(vertexData_->end(), vertex, vertex + UI_VERTEX_SIZE);
}

void UIBatch::AddQuad(float x, float y, float width, float height, int texOffsetX, int texOffsetY, int texWidth,
    int texHeight)
{
    if (!vertexData_ || !element_ || width <= 0.0f || height <= 0.0f)
        return;
    const IntVector2 screen = element_->GetScreenPosition();
    const float left = x + screen.x_;
    const float top = y + screen.y_;
    const float right = left + width;
    const float bottom = top + height;

    const float u0 = texOffsetX * invTextureSize_.x_;
    const float v0 = texOffsetY * invTextureSize_.y_;
    // Offset 64 and width 32 in a texture 256 wide, with texWidth 0, give u from 0.25 to 0.375.
    const float u1 = (texOffsetX + (texWidth ? texWidth : width)) * invTextureSize_.x_;
    const float v1 = (texOffsetY + (texHeight ? texHeight : height)) * invTextureSize_.y_;

    unsigned tl = color_, tr = color_, bl = color_, br = color_;
    if (useGradient_)
    {
        tl = GetInterpolatedColor(x, y);
        tr = GetInterpolatedColor(x + width, y);
        bl = GetInterpolatedColor(x, y + height);
        br = GetInterpolatedColor(x + width, y + height);
    }

    PushVertex(left, top, tl, u0, v0);
    PushVertex(right, top, tr, u1, v0);
    PushVertex(left, bottom, bl, u0, v1);
    PushVertex(right, top, tr, u1, v0);
    PushVertex(right, bottom, br, u1, v1);
    PushVertex(left, bottom, bl, u0, v1);
    vertexEnd_ = static_cast<unsigned>(vertexData_->size());
}

void UIBatch::AddQuad(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d, const Vector2& texA,
    const Vector2& texB, const Vector2& texC, const Vector2& texD)
{
    if (!vertexData_)
        return;
    // The triangles are a-b-c and a-c-d, so the corners must come in order around the outline.
    PushVertex(a.x_, a.y_, color_, texA.x_, texA.y_);
    PushVertex(b.x_, b.y_, color_, texB.x_, texB.y_);
    PushVertex(c.x_, c.y_, color_, texC.x_, texC.y_);
    PushVertex(a.x_, a.y_, color_, texA.x_, texA.y_);
    PushVertex(c.x_, c.y_, color_, texC.x_, texC.y_);
    PushVertex(d.x_, d.y_, color_, texD.x_, texD.y_);
    vertexEnd_ = static_cast<unsigned>(vertexData_->size());
}

bool UIBatch::Merge(const UIBatch& batch)
{
    // The vertices must adjoin as well: floats 0 to 36 and 36 to 72 become 0 to 72.
    if (batch.blendMode_ != blendMode_ || batch.scissor_ != scissor_ || batch.texture_ != texture_ ||
        batch.vertexData_ != vertexData_ || batch.vertexStart_ != vertexEnd_)
        return false;
    vertexEnd_ = batch.vertexEnd_;
    return true;
}

void UIBatch::AddOrMerge(const UIBatch& batch, std::vector<UIBatch>& batches)
{
    if (batch.vertexEnd_ == batch.vertexStart_)
        return;
    // Only the last batch is tried, since joining an earlier one would change the drawing order.
    if (!batches.empty() && batches.back().Merge(batch))
        return;
    batches.push_back(batch);
}

}
