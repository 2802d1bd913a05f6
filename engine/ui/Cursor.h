#pragma once

#include "engine/ui/BorderImage.h"

namespace Urho3D
{

class Image;
class Texture2D;

enum CursorShape
{
    CS_NORMAL = 0,
    CS_IBEAM,
    CS_CROSS,
    CS_RESIZEVERTICAL,
    CS_RESIZEDIAGONAL_TOPRIGHT,
    CS_RESIZEHORIZONTAL,
    CS_RESIZEDIAGONAL_TOPLEFT,
    CS_RESIZE_ALL,
    CS_ACCEPTDROP,
    CS_REJECTDROP,
    CS_BUSY,
    CS_BUSY_ARROW,
    CS_MAX_SHAPES
};

/// The UI's mouse cursor: an image per shape, drawn with its hot spot at the cursor position.
class Cursor : public BorderImage
{
    URHO3D_OBJECT(Cursor, BorderImage);

public:
    explicit Cursor(Context* context);
    ~Cursor() override;

    static void RegisterObject(Context* context);

    void GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor) override;

    /// Replaces the shape's image; a null image leaves the shape undefined (logged).
    void DefineShape(CursorShape shape, Image* image, const IntRect& imageRect, const IntVector2& hotSpot);
    void DefineShape(const String& shapeName, Image* image, const IntRect& imageRect, const IntVector2& hotSpot);
    void SetShape(CursorShape shape);
    void SetShape(const String& shapeName);
    void SetUseSystemShapes(bool enable) { useSystemShapes_ = enable; }

    CursorShape GetShape() const { return shape_; }
    bool GetUseSystemShapes() const { return useSystemShapes_; }
    /// The image of a defined shape, or null.
    Image* GetShapeImage(CursorShape shape) const;
    const IntVector2& GetHotSpot() const { return shapes_[shape_].hotSpot_; }

private:
    struct ShapeInfo
    {
        SharedPtr<Image> image_;
        SharedPtr<Texture2D> texture_;
        IntRect imageRect_;
        IntVector2 hotSpot_;
    };

    void ApplyShape();

    ShapeInfo shapes_[CS_MAX_SHAPES];
    CursorShape shape_{CS_NORMAL};
    bool useSystemShapes_{};
};

/// Shape by its name ("Normal", "IBeam", ...); CS_NORMAL for unknown names.
CursorShape ParseCursorShape(const String& name);

}
