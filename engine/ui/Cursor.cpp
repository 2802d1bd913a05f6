/*
 * Keeps an image, texture, source rectangle and hot spot for each cursor shape and draws the
 * current one through the border image code. DefineShape fills a slot, SetShape picks one, and
 * ApplyShape copies the chosen slot into the inherited texture, rectangle and size. GetBatches
 * then shifts the finished vertices by the hot spot.
 */
#include "engine/ui/Cursor.h"

#include "engine/core/Context.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Texture2D.h"
#include "engine/io/Log.h"

namespace Urho3D
{

namespace
{

// The order must match the CursorShape enum, because ParseCursorShape casts the index found here
// to the enum value.
const char* shapeNames[CS_MAX_SHAPES] = {"Normal", "IBeam", "Cross", "ResizeVertical", "ResizeDiagonalTopRight",
    "ResizeHorizontal", "ResizeDiagonalTopLeft", "ResizeAll", "AcceptDrop", "RejectDrop", "Busy", "BusyArrow"};

}

CursorShape ParseCursorShape(const String& name)
{
    for (unsigned i = 0; i < CS_MAX_SHAPES; ++i)
    {
        // Case is ignored, so "ibeam" also finds CS_IBEAM.
        if (name.Compare(shapeNames[i], false) == 0)
            return static_cast<CursorShape>(i);
    }
    return CS_NORMAL;
}

Cursor::Cursor(Context* context) :
    BorderImage(context)
{
    // The cursor is drawn above everything else and never takes clicks itself.
    priority_ = M_MAX_INT;
    SetSize(16, 16);
}

Cursor::~Cursor() = default;

void Cursor::RegisterObject(Context* context)
{
    context->RegisterFactory<Cursor>();
}

void Cursor::DefineShape(CursorShape shape, Image* image, const IntRect& imageRect, const IntVector2& hotSpot)
{
    if (shape >= CS_MAX_SHAPES)
        return;
    // A null image changes nothing in the slot, so an earlier definition of the shape stays in
    // use.
    if (!image)
    {
        URHO3D_LOGWARNING("No image for cursor shape " + String(shapeNames[shape]));
        return;
    }
    ShapeInfo& info = shapes_[shape];
    info.image_ = image;
    // A zero rectangle stands for the whole image.
    info.imageRect_ = imageRect == IntRect::ZERO ? IntRect(0, 0, image->GetWidth(), image->GetHeight()) : imageRect;
    info.hotSpot_ = hotSpot;
    info.texture_.Reset();
    Graphics* graphics = GetSubsystem<Graphics>();
    // Without initialized graphics the image is still stored and can be queried, but GetBatches
    // draws nothing for lack of a texture.
    if (graphics && graphics->IsInitialized())
    {
        info.texture_ = new Texture2D(GetContext());
        info.texture_->SetNumLevels(1);
        info.texture_->SetFilterMode(FILTER_NEAREST);
        info.texture_->SetData(image, true);
    }
    // The base class works on copies of the slot's values, so redefining the current shape has to
    // copy them again.
    if (shape == shape_)
        ApplyShape();
}

void Cursor::DefineShape(const String& shapeName, Image* image, const IntRect& imageRect, const IntVector2& hotSpot)
{
    DefineShape(ParseCursorShape(shapeName), image, imageRect, hotSpot);
}

void Cursor::SetShape(CursorShape shape)
{
    if (shape >= CS_MAX_SHAPES)
        return;
    shape_ = shape;
    ApplyShape();
}

void Cursor::SetShape(const String& shapeName)
{
    SetShape(ParseCursorShape(shapeName));
}

Image* Cursor::GetShapeImage(CursorShape shape) const
{
    return shape < CS_MAX_SHAPES ? shapes_[shape].image_.Get() : nullptr;
}

void Cursor::ApplyShape()
{
    const ShapeInfo& info = shapes_[shape_];
    if (!info.image_)
        return;
    texture_ = info.texture_;
    imageRect_ = info.imageRect_;
    SetSize(info.imageRect_.Size());
}

void Cursor::GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor)
{
    // Only a defined shape is drawn: a cursor without images shows nothing rather than a white box.
    if (!shapes_[shape_].image_ || !texture_)
        return;
    // The vectors may already hold other elements' data, so just the vertices added from here on
    // are moved.
    const size_t start = vertexData.size();
    BorderImage::GetBatches(batches, vertexData, currentScissor);
    const IntVector2& hotSpot = shapes_[shape_].hotSpot_;
    // Steps one vertex at a time, with x and y as its first two floats. A cursor at (100, 50) with
    // hot spot (8, 8) is drawn from (92, 42).
    for (size_t i = start; i < vertexData.size(); i += UI_VERTEX_SIZE)
    {
        vertexData[i] -= static_cast<float>(hotSpot.x_);
        vertexData[i + 1] -= static_cast<float>(hotSpot.y_);
    }
}

}
