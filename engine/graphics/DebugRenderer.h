#pragma once

#include "engine/math/BoundingBox.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix3x4.h"
#include "engine/math/Matrix4.h"
#include "engine/scene/Component.h"

#include <vector>

namespace Urho3D
{

class Camera;
class VertexBuffer;

struct DebugLine
{
    Vector3 start_;
    Vector3 end_;
    unsigned color_{};
};

struct DebugTriangle
{
    Vector3 v1_;
    Vector3 v2_;
    Vector3 v3_;
    unsigned color_{};
};

/// Lines and triangles collected during a frame and drawn by the renderer over the scene of the same
/// frame; they are dropped when the frame ends.
class DebugRenderer : public Component
{
    URHO3D_OBJECT(DebugRenderer, Component);

public:
    explicit DebugRenderer(Context* context);
    ~DebugRenderer() override;

    void AddLine(const Vector3& start, const Vector3& end, const Color& color, bool depthTest = true);
    void AddLine(const Vector3& start, const Vector3& end, unsigned color, bool depthTest = true);
    void AddTriangle(const Vector3& v1, const Vector3& v2, const Vector3& v3, const Color& color, bool depthTest = true);
    void AddBoundingBox(const BoundingBox& box, const Color& color, bool depthTest = true);
    void AddBoundingBox(const BoundingBox& box, const Matrix3x4& transform, const Color& color, bool depthTest = true);
    void AddCross(const Vector3& center, float size, const Color& color, bool depthTest = true);
    void AddNode(Node* node, float scale = 1.0f, bool depthTest = true);

    bool HasContent() const;
    unsigned GetNumLines() const { return static_cast<unsigned>(lines_.size() + noDepthLines_.size()); }
    unsigned GetNumTriangles() const { return static_cast<unsigned>(triangles_.size() + noDepthTriangles_.size()); }
    /// Draws with the current render target; the view calls this after the scene passes.
    void Render(const Matrix4& viewProj);
    void ClearContent();

private:
    void HandleEndFrame(StringHash eventType, VariantMap& eventData);

    std::vector<DebugLine> lines_;
    std::vector<DebugLine> noDepthLines_;
    std::vector<DebugTriangle> triangles_;
    std::vector<DebugTriangle> noDepthTriangles_;
    SharedPtr<VertexBuffer> vertexBuffer_;
};

}
