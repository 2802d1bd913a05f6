#pragma once

#include "engine/graphics/GraphicsDefs.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

#include <vector>

namespace Urho3D
{

class Texture;
class UIElement;

/// Floats per UI vertex: x, y, z, packed colour, u, v (the position, colour, texcoord vertex layout).
static const unsigned UI_VERTEX_SIZE = 6;

/// A run of screen-space quads sharing texture, blend mode and scissor.
class UIBatch
{
public:
    UIBatch() = default;
    UIBatch(UIElement* element, BlendMode blendMode, const IntRect& scissor, Texture* texture,
        std::vector<float>* vertexData);

    /// Colour for the following quads, multiplied by the element's derived opacity; white keeps the
    /// element's own corner colours.
    void SetColor(const Color& color, bool overrideAlpha = false);
    /// The element's corner colours again.
    void SetDefaultColor();
    /// A quad at element coordinates with texture pixels; a zero texture size takes the quad size.
    void AddQuad(float x, float y, float width, float height, int texOffsetX, int texOffsetY, int texWidth = 0,
        int texHeight = 0);
    /// A quad with free corners (screen coordinates) and normalised texture coordinates.
    void AddQuad(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d, const Vector2& texA,
        const Vector2& texB, const Vector2& texC, const Vector2& texD);
    bool Merge(const UIBatch& batch);
    static void AddOrMerge(const UIBatch& batch, std::vector<UIBatch>& batches);

    UIElement* element_{};
    BlendMode blendMode_{BLEND_ALPHA};
    IntRect scissor_;
    Texture* texture_{};
    Vector2 invTextureSize_{1.0f, 1.0f};
    std::vector<float>* vertexData_{};
    unsigned vertexStart_{};
    unsigned vertexEnd_{};
    unsigned color_{0xffffffffu};
    bool useGradient_{};

private:
    unsigned GetInterpolatedColor(float x, float y) const;
    void PushVertex(float x, float y, unsigned color, float u, float v);
};

}
