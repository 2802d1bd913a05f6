/*
 * Turns a list of billboards into one batch of camera-facing quads, with vertices already in world
 * space. The setters and Commit() mark the bounds as changed, and OnWorldBoundingBoxUpdate()
 * rebuilds them from the enabled billboards. UpdateBatches() fills in the batch's distance and
 * transform, while UpdateGeometry() sorts, builds and uploads the quads and gives the batch its
 * geometry. Bounds, ray tests and drawing share GetWorldPosition() and GetWorldSize(), so they
 * agree on where a billboard is.
 */
#include "engine/graphics/BillboardSet.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/math/Sphere.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace Urho3D
{

static const unsigned MAX_BILLBOARDS = 16384;

BillboardSet::BillboardSet(Context* context) : Drawable(context, DRAWABLE_GEOMETRY)
{
    // The other methods use batches_[0] without a check, so this single batch must exist from
    // construction on.
    batches_.resize(1);
}

// Defined here because the header only forward-declares the buffer classes, and releasing the
// shared pointers needs their full types.
BillboardSet::~BillboardSet() = default;

void BillboardSet::SetMaterial(Material* material)
{
    batches_[0].material_ = material;
}

Material* BillboardSet::GetMaterial() const
{
    return batches_[0].material_;
}

void BillboardSet::SetNumBillboards(unsigned num)
{
    // Larger requests are cut to the limit without notice. Added billboards start disabled, and
    // resizing can move the array, so pointers from GetBillboard() must be fetched again.
    billboards_.resize(Min(num, MAX_BILLBOARDS));
    Commit();
}

void BillboardSet::SetRelative(bool enable)
{
    relative_ = enable;
    Commit();
}

void BillboardSet::SetScaled(bool enable)
{
    scaled_ = enable;
    Commit();
}

void BillboardSet::Commit()
{
    OnBoundingBoxChanged();
}

Vector3 BillboardSet::GetWorldPosition(const Billboard& billboard) const
{
    Node* node = GetNode();
    // Without a node the position is taken as world space, even when relative_ is set.
    return relative_ && node ? node->GetWorldTransform() * billboard.position_ : billboard.position_;
}

Vector2 BillboardSet::GetWorldSize(const Billboard& billboard) const
{
    Node* node = GetNode();
    if (!scaled_ || !node)
        return billboard.size_;
    Vector3 scale = node->GetWorldScale();
    // A quad has no depth, so the z scale is unused: size (1, 2) under scale (2, 3, 5) becomes (2,
    // 6).
    return Vector2(billboard.size_.x_ * scale.x_, billboard.size_.y_ * scale.y_);
}

void BillboardSet::OnWorldBoundingBoxUpdate()
{
    worldBoundingBox_.Clear();
    for (const Billboard& billboard : billboards_)
    {
        if (!billboard.enabled_)
            continue;
        Vector2 size = GetWorldSize(billboard);
        // A rotated quad reaches as far as its diagonal.
        float radius = size.Length();
        Vector3 center = GetWorldPosition(billboard);
        worldBoundingBox_.Merge(BoundingBox(center - Vector3(radius, radius, radius), center + Vector3(radius, radius, radius)));
    }
    Node* node = GetNode();
    // Without billboards the set is a point at its node, so that it can still come into view.
    if (!worldBoundingBox_.Defined() && node)
        worldBoundingBox_.Define(node->GetWorldPosition());
    // The local box is derived back from the world box, because billboards may be placed in world
    // space and then have no local positions of their own.
    boundingBox_ = worldBoundingBox_.Defined() && node ? worldBoundingBox_.Transformed(node->GetWorldTransform().Inverse())
                                                       : worldBoundingBox_;
}

void BillboardSet::ProcessRayQuery(const RayOctreeQuery& query, std::vector<RayQueryResult>& results)
{
    // Coarser query levels are left to the base class; only the finest ones test single
    // billboards.
    if (query.level_ < RAY_TRIANGLE)
    {
        Drawable::ProcessRayQuery(query, results);
        return;
    }
    // Skips the loop over billboards when the ray meets the whole set too far away or not at all.
    if (query.ray_.HitDistance(GetWorldBoundingBox()) >= query.maxDistance_)
        return;
    RayQueryResult best;
    for (unsigned i = 0; i < billboards_.size(); ++i)
    {
        const Billboard& billboard = billboards_[i];
        if (!billboard.enabled_)
            continue;
        // Facing the camera, a billboard looks the same from every side: a sphere stands for it.
        Sphere sphere(GetWorldPosition(billboard), GetWorldSize(billboard).Length() * 0.5f);
        float distance = query.ray_.HitDistance(sphere);
        // The strict comparison keeps the nearest hit, and the lower index on a tie. The set adds
        // at most one result per query.
        if (distance < best.distance_)
        {
            best.distance_ = distance;
            // The index counts disabled billboards too, so it can be passed straight to
            // GetBillboard().
            best.subObject_ = i;
        }
    }
    if (best.distance_ < query.maxDistance_)
    {
        best.position_ = query.ray_.origin_ + query.ray_.direction_ * best.distance_;
        best.normal_ = -query.ray_.direction_;
        best.drawable_ = this;
        best.node_ = GetNode();
        results.push_back(best);
    }
}

void BillboardSet::UpdateBatches(const FrameInfo& frame)
{
    distance_ = frame.camera_ ? frame.camera_->GetDistance(GetWorldBoundingBox().Center()) : 0.0f;
    batches_[0].distance_ = distance_;
    // The vertices are built in world space, so the node's transform must not be applied a second
    // time.
    batches_[0].worldTransform_ = &Matrix3x4::IDENTITY;
    batches_[0].geometryType_ = GEOM_BILLBOARD;
}

void BillboardSet::UpdateGeometry(const FrameInfo& frame)
{
    Graphics* graphics = GetSubsystem<Graphics>();
    if (!graphics || !frame.camera_)
        return;
    // The buffers are created on first use and kept; the geometry refers to them, so later frames
    // only resize or refill them.
    if (!geometry_)
    {
        geometry_ = new Geometry(GetContext());
        vertexBuffer_ = new VertexBuffer(GetContext());
        indexBuffer_ = new IndexBuffer(GetContext());
        geometry_->SetNumVertexBuffers(1);
        geometry_->SetVertexBuffer(0, vertexBuffer_);
        geometry_->SetIndexBuffer(indexBuffer_);
    }

    Matrix3x4 cameraTransform = frame.camera_->GetEffectiveWorldTransform();
    Matrix3 cameraRotation = cameraTransform.RotationMatrix();
    // Quads are spanned by the camera's own axes, which keeps them parallel to the view plane
    // whatever the node's rotation.
    Vector3 right = cameraRotation * Vector3::RIGHT;
    Vector3 up = cameraRotation * Vector3::UP;
    Vector3 cameraPosition = cameraTransform.Translation();

    std::vector<const Billboard*> visible;
    for (Billboard& billboard : billboards_)
    {
        if (!billboard.enabled_)
            continue;
        // Squared distance gives the same order without a square root: billboards 2 and 5 units
        // away get 4 and 25, and the one with 25 is drawn first.
        billboard.sortDistance_ = (GetWorldPosition(billboard) - cameraPosition).LengthSquared();
        visible.push_back(&billboard);
    }
    if (sorted_)
    {
        // A stable sort keeps equally distant billboards in array order, so they don't swap places
        // between frames.
        std::stable_sort(visible.begin(), visible.end(),
            [](const Billboard* lhs, const Billboard* rhs) { return lhs->sortDistance_ > rhs->sortDistance_; });
    }
    if (visible.empty())
    {
        // Clears the geometry set by an earlier frame, which would otherwise leave the old quads
        // in the batch.
        batches_[0].geometry_ = nullptr;
        return;
    }

    unsigned numQuads = static_cast<unsigned>(visible.size());
    const unsigned mask = MASK_POSITION | MASK_COLOR | MASK_TEXCOORD1;
    // The buffers grow but don't shrink with the count, so a varying number of visible billboards
    // rarely causes a reallocation.
    if (vertexBuffer_->GetVertexCount() < numQuads * 4 || vertexBuffer_->GetElementMask() != mask)
    {
        vertexBuffer_->SetSize(numQuads * 4, mask, true);
        // 16383 quads have 65532 vertices and get 16-bit indices; 16384 quads have 65536 and get
        // 32-bit ones.
        indexBuffer_->SetSize(numQuads * 6, numQuads * 4 > 65535, true);
    }

    struct QuadVertex
    {
        Vector3 position_;
        unsigned color_;
        Vector2 uv_;
    };
    // The struct is uploaded as raw memory, so its fields must match the mask without padding: 12
    // bytes of position, 4 of colour, 8 of texture coordinates.
    static_assert(sizeof(QuadVertex) == 24, "billboard vertex layout");
    std::vector<QuadVertex> vertices(vertexBuffer_->GetVertexCount());
    std::vector<unsigned> indices32;
    std::vector<unsigned short> indices16;
    // Asks the buffer instead of the current count, since a buffer kept from a larger frame may
    // still hold 32-bit indices.
    bool large = indexBuffer_->GetIndexSize() == 4;

    for (unsigned i = 0; i < numQuads; ++i)
    {
        const Billboard& billboard = *visible[i];
        Vector3 center = GetWorldPosition(billboard);
        Vector2 half = GetWorldSize(billboard) * 0.5f;
        float s = Sin(billboard.rotation_);
        float c = Cos(billboard.rotation_);
        // Turns the camera axes by the billboard's angle and scales them to half the size. At 90
        // degrees axisX points along up and axisY along minus right.
        Vector3 axisX = (right * c + up * s) * half.x_;
        Vector3 axisY = (up * c - right * s) * half.y_;
        unsigned color = billboard.color_.ToUInt();
        const Rect& uv = billboard.uv_;
        QuadVertex* v = &vertices[i * 4];
        v[0] = {center - axisX + axisY, color, Vector2(uv.left_, uv.top_)};
        v[1] = {center + axisX + axisY, color, Vector2(uv.right_, uv.top_)};
        v[2] = {center + axisX - axisY, color, Vector2(uv.right_, uv.bottom_)};
        v[3] = {center - axisX - axisY, color, Vector2(uv.left_, uv.bottom_)};
        // Two triangles share the diagonal from corner 0 to corner 2; the second quad (i = 1)
        // gives 4, 5, 6 and 6, 7, 4.
        const unsigned quad[6] = {i * 4, i * 4 + 1, i * 4 + 2, i * 4 + 2, i * 4 + 3, i * 4};
        for (unsigned index : quad)
        {
            if (large)
                indices32.push_back(index);
            else
                indices16.push_back(static_cast<unsigned short>(index));
        }
    }
    vertexBuffer_->SetDataRange(vertices.data(), 0, numQuads * 4);
    if (large)
        indexBuffer_->SetDataRange(indices32.data(), 0, numQuads * 6);
    else
        indexBuffer_->SetDataRange(indices16.data(), 0, numQuads * 6);
    // The draw range is set each frame because the buffers may be larger than the part just
    // filled.
    geometry_->SetDrawRange(TRIANGLE_LIST, 0, numQuads * 6, 0, numQuads * 4, false);
    batches_[0].geometry_ = geometry_;
}

}
