/*
 * Collects coloured world-space lines and triangles and draws them in one go from a single vertex
 * buffer. Every shape helper breaks down into AddLine calls, and each primitive lands in one of
 * four lists, split by kind and by whether it is depth tested. Render copies the lists into the
 * buffer in a fixed order and issues up to four draws over consecutive ranges. It leaves the lists
 * intact, so several views can draw the same content in a frame; the end-of-frame event then
 * empties them, and lasting shapes must be added again every frame.
 */
#include "engine/graphics/DebugRenderer.h"

#include "engine/core/CoreEvents.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ShaderVariation.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/scene/Node.h"

namespace Urho3D
{

DebugRenderer::DebugRenderer(Context* context) : Component(context)
{
    SubscribeToEvent(E_ENDFRAME, URHO3D_HANDLER(DebugRenderer, HandleEndFrame));
}

DebugRenderer::~DebugRenderer() = default;

void DebugRenderer::AddLine(const Vector3& start, const Vector3& end, const Color& color, bool depthTest)
{
    // Colours are packed to one unsigned here, the form in which they go into the vertices.
    AddLine(start, end, color.ToUInt(), depthTest);
}

void DebugRenderer::AddLine(const Vector3& start, const Vector3& end, unsigned color, bool depthTest)
{
    (depthTest ? lines_ : noDepthLines_).push_back({start, end, color});
}

void DebugRenderer::AddTriangle(const Vector3& v1, const Vector3& v2, const Vector3& v3, const Color& color,
    bool depthTest)
{
    (depthTest ? triangles_ : noDepthTriangles_).push_back({v1, v2, v3, color.ToUInt()});
}

void DebugRenderer::AddBoundingBox(const BoundingBox& box, const Color& color, bool depthTest)
{
    AddBoundingBox(box, Matrix3x4::IDENTITY, color, depthTest);
}

void DebugRenderer::AddBoundingBox(const BoundingBox& box, const Matrix3x4& transform, const Color& color,
    bool depthTest)
{
    // An undefined box has no usable corners, so it adds nothing.
    if (!box.Defined())
        return;
    const Vector3& a = box.min_;
    const Vector3& b = box.max_;
    // Corners 0 to 3 go round the face at minimum z and 4 to 7 round the one at maximum z in the
    // same order, so corner i + 4 lies opposite corner i. The edge table below depends on this
    // numbering.
    Vector3 corners[8] = {Vector3(a.x_, a.y_, a.z_), Vector3(b.x_, a.y_, a.z_), Vector3(b.x_, b.y_, a.z_),
        Vector3(a.x_, b.y_, a.z_), Vector3(a.x_, a.y_, b.z_), Vector3(b.x_, a.y_, b.z_), Vector3(b.x_, b.y_, b.z_),
        Vector3(a.x_, b.y_, b.z_)};
    // Transforming the corners rather than the box keeps a rotated box oriented instead of growing
    // it to fit the axes.
    for (Vector3& corner : corners)
        corner = transform * corner;
    // Four edges of the near face, four of the far face, then the four that join them.
    const unsigned edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5},
        {2, 6}, {3, 7}};
    unsigned packed = color.ToUInt();
    for (const auto& edge : edges)
        AddLine(corners[edge[0]], corners[edge[1]], packed, depthTest);
}

void DebugRenderer::AddCross(const Vector3& center, float size, const Color& color, bool depthTest)
{
    // The size is the full length of each arm: 2 reaches 1 unit either way from the centre.
    float half = size * 0.5f;
    AddLine(center - Vector3(half, 0.0f, 0.0f), center + Vector3(half, 0.0f, 0.0f), color, depthTest);
    AddLine(center - Vector3(0.0f, half, 0.0f), center + Vector3(0.0f, half, 0.0f), color, depthTest);
    AddLine(center - Vector3(0.0f, 0.0f, half), center + Vector3(0.0f, 0.0f, half), color, depthTest);
}

void DebugRenderer::AddNode(Node* node, float scale, bool depthTest)
{
    if (!node)
        return;
    Vector3 position = node->GetWorldPosition();
    Quaternion rotation = node->GetWorldRotation();
    // Red, green and blue show the node's right, up and forward axes. The node's own scale plays
    // no part, so the length is set by the parameter alone.
    AddLine(position, position + rotation * Vector3::RIGHT * scale, Color::RED, depthTest);
    AddLine(position, position + rotation * Vector3::UP * scale, Color::GREEN, depthTest);
    AddLine(position, position + rotation * Vector3::FORWARD * scale, Color::BLUE, depthTest);
}

bool DebugRenderer::HasContent() const
{
    return !lines_.empty() || !noDepthLines_.empty() || !triangles_.empty() || !noDepthTriangles_.empty();
}

void DebugRenderer::ClearContent()
{
    lines_.clear();
    noDepthLines_.clear();
    triangles_.clear();
    noDepthTriangles_.clear();
}

void DebugRenderer::Render(const Matrix4& viewProj)
{
    Graphics* graphics = GetSubsystem<Graphics>();
    // Without a graphics subsystem, or with nothing collected, no buffer is created and no render
    // state is touched.
    if (!graphics || !HasContent())
        return;

    // The member order must match the position and colour elements named in the mask below, since
    // the vertices are uploaded as raw memory.
    struct LineVertex
    {
        Vector3 position_;
        unsigned color_;
    };
    // The order of filling is depth-tested lines, other lines, depth-tested triangles, other
    // triangles. The draws below walk the same order, so a change here needs the same change
    // there.
    std::vector<LineVertex> vertices;
    for (const std::vector<DebugLine>* list : {&lines_, &noDepthLines_})
    {
        for (const DebugLine& line : *list)
        {
            vertices.push_back({line.start_, line.color_});
            vertices.push_back({line.end_, line.color_});
        }
    }
    for (const std::vector<DebugTriangle>* list : {&triangles_, &noDepthTriangles_})
    {
        for (const DebugTriangle& triangle : *list)
        {
            vertices.push_back({triangle.v1_, triangle.color_});
            vertices.push_back({triangle.v2_, triangle.color_});
            vertices.push_back({triangle.v3_, triangle.color_});
        }
    }
    if (!vertexBuffer_)
        vertexBuffer_ = new VertexBuffer(GetContext());
    const unsigned mask = MASK_POSITION | MASK_COLOR;
    // The buffer is resized only when it is too small or has another layout; a frame with fewer
    // vertices reuses it and fills just the front.
    if (vertexBuffer_->GetVertexCount() < vertices.size() || vertexBuffer_->GetElementMask() != mask)
        vertexBuffer_->SetSize(static_cast<unsigned>(vertices.size()), mask, true);
    vertexBuffer_->SetDataRange(vertices.data(), 0, static_cast<unsigned>(vertices.size()));

    graphics->SetShaders(graphics->GetShader(VS, "Unlit", "VERTEXCOLOR"), graphics->GetShader(PS, "Unlit", "VERTEXCOLOR"));
    // The points are already in world space, so the model transform must be identity.
    graphics->SetShaderParameter(VSP_MODEL, Matrix3x4::IDENTITY);
    graphics->SetShaderParameter(VSP_VIEWPROJ, viewProj);
    graphics->SetShaderParameter(PSP_MATDIFFCOLOR, Color::WHITE);
    // Huge fog distances keep the scene's fog from tinting the debug colours.
    graphics->SetShaderParameter(PSP_FOGPARAMS, Vector2(M_LARGE_VALUE, M_LARGE_VALUE));
    graphics->SetBlendMode(BLEND_ALPHA);
    graphics->SetCullMode(CULL_NONE);
    graphics->SetDepthWrite(false);
    graphics->SetVertexBuffer(vertexBuffer_);

    // With 2 tested lines, 1 untested line and 1 tested triangle, the ranges start at 0, 4 and 6
    // and hold 4, 2 and 3 vertices. The start advances even when a draw is skipped.
    unsigned start = 0;
    unsigned count = static_cast<unsigned>(lines_.size() * 2);
    graphics->SetDepthTest(CMP_LESSEQUAL);
    if (count)
        graphics->Draw(LINE_LIST, start, count);
    start += count;
    count = static_cast<unsigned>(noDepthLines_.size() * 2);
    graphics->SetDepthTest(CMP_ALWAYS);
    if (count)
        graphics->Draw(LINE_LIST, start, count);
    start += count;
    count = static_cast<unsigned>(triangles_.size() * 3);
    graphics->SetDepthTest(CMP_LESSEQUAL);
    if (count)
        graphics->Draw(TRIANGLE_LIST, start, count);
    start += count;
    count = static_cast<unsigned>(noDepthTriangles_.size() * 3);
    graphics->SetDepthTest(CMP_ALWAYS);
    if (count)
        graphics->Draw(TRIANGLE_LIST, start, count);
    // Depth and blend state go back to opaque drawing settings for whatever is rendered next.
    graphics->SetDepthTest(CMP_LESSEQUAL);
    graphics->SetDepthWrite(true);
    graphics->SetBlendMode(BLEND_REPLACE);
}

void DebugRenderer::HandleEndFrame(StringHash, VariantMap&)
{
    ClearContent();
}

}
