/*
 * Describes what to look for in the octree and where the answers go. A volume query carries its
 * filters and its shape, and answers through two virtual calls, one for a cell's box and one for a
 * run of drawables. A ray query has no virtual calls: it is plain data that holds the ray, its
 * limits and the list of hits. Both kinds write to a vector owned by the caller, which must
 * outlive the query.
 */
#pragma once

#include "engine/graphics/GraphicsDefs.h"
#include "engine/math/BoundingBox.h"
#include "engine/math/Frustum.h"
#include "engine/math/Ray.h"
#include "engine/math/Sphere.h"
#include "engine/math/Vector2.h"

#include <vector>

namespace Urho3D
{

class Drawable;
class Node;

/// Base of the volume queries: which drawables to consider and where to put them.
class OctreeQuery
{
public:
    // The flags and mask have no defaults at this level; the derived constructors supply
    // DRAWABLE_ANY and DEFAULT_VIEWMASK.
    OctreeQuery(std::vector<Drawable*>& result, unsigned char drawableFlags, unsigned viewMask)
        : result_(result), drawableFlags_(drawableFlags), viewMask_(viewMask)
    {
    }
    virtual ~OctreeQuery() = default;
    OctreeQuery(const OctreeQuery&) = delete;
    OctreeQuery& operator=(const OctreeQuery&) = delete;

    // When inside is already set, the overrides below answer INSIDE without looking at the box,
    // which saves the geometry test.
    virtual Intersection TestOctant(const BoundingBox& box, bool inside) = 0;
    /// Appends the drawables that pass the test; inside means the octant lies wholly within the volume.
    virtual void TestDrawables(Drawable** start, Drawable** end, bool inside) = 0;

    // A reference, not a copy: matches are added after whatever the vector already holds, so a
    // caller that reuses one must clear it first if it wants only the new matches.
    std::vector<Drawable*>& result_;
    // Bits are matched with AND, so one shared bit is enough and a value of 0 matches nothing. The
    // same holds for viewMask_.
    unsigned char drawableFlags_;
    unsigned viewMask_;
};

// Finds drawables whose world bounding box holds the point. The box is what counts, not the exact
// shape of the drawable.
class PointOctreeQuery : public OctreeQuery
{
public:
    PointOctreeQuery(std::vector<Drawable*>& result, const Vector3& point, unsigned char drawableFlags = DRAWABLE_ANY,
        unsigned viewMask = DEFAULT_VIEWMASK)
        : OctreeQuery(result, drawableFlags, viewMask), point_(point)
    {
    }
    Intersection TestOctant(const BoundingBox& box, bool inside) override;
    void TestDrawables(Drawable** start, Drawable** end, bool inside) override;

    Vector3 point_;
};

// Finds drawables whose world bounding box is at least partly within the sphere. A box corner that
// reaches in is enough, even if the drawable's own geometry stays outside.
class SphereOctreeQuery : public OctreeQuery
{
public:
    SphereOctreeQuery(std::vector<Drawable*>& result, const Sphere& sphere, unsigned char drawableFlags = DRAWABLE_ANY,
        unsigned viewMask = DEFAULT_VIEWMASK)
        : OctreeQuery(result, drawableFlags, viewMask), sphere_(sphere)
    {
    }
    Intersection TestOctant(const BoundingBox& box, bool inside) override;
    void TestDrawables(Drawable** start, Drawable** end, bool inside) override;

    Sphere sphere_;
};

class BoxOctreeQuery : public OctreeQuery
{
public:
    BoxOctreeQuery(std::vector<Drawable*>& result, const BoundingBox& box, unsigned char drawableFlags = DRAWABLE_ANY,
        unsigned viewMask = DEFAULT_VIEWMASK)
        : OctreeQuery(result, drawableFlags, viewMask), box_(box)
    {
    }
    Intersection TestOctant(const BoundingBox& box, bool inside) override;
    void TestDrawables(Drawable** start, Drawable** end, bool inside) override;

    BoundingBox box_;
};

// Finds drawables at least partly within a frustum. The frustum is stored by value, so later
// changes to the one passed in do not affect the query.
class FrustumOctreeQuery : public OctreeQuery
{
public:
    FrustumOctreeQuery(std::vector<Drawable*>& result, const Frustum& frustum,
        unsigned char drawableFlags = DRAWABLE_ANY, unsigned viewMask = DEFAULT_VIEWMASK)
        : OctreeQuery(result, drawableFlags, viewMask), frustum_(frustum)
    {
    }
    Intersection TestOctant(const BoundingBox& box, bool inside) override;
    void TestDrawables(Drawable** start, Drawable** end, bool inside) override;

    Frustum frustum_;
};

/// How precisely a ray is tested against a drawable.
enum RayQueryLevel
{
    RAY_AABB = 0,
    RAY_OBB,
    RAY_TRIANGLE,
    RAY_TRIANGLE_UV
};

// One hit of a ray cast. The defaults describe an empty result: infinite distance, null pointers
// and no sub-object.
struct RayQueryResult
{
    Vector3 position_;
    Vector3 normal_;
    Vector2 textureUV_;
    // Starts at infinity, so a result that was not filled in never compares nearer than a real
    // hit.
    float distance_{M_INFINITY};
    Drawable* drawable_{};
    Node* node_{};
    // The largest unsigned value stands for no sub-object, as 0 is a usable index.
    unsigned subObject_{M_MAX_UNSIGNED};
};

/// A ray cast: only hits nearer than maxDistance count.
class RayOctreeQuery
{
public:
    // With the defaults the ray has no distance limit, accepts DRAWABLE_ANY and is tested down to
    // triangles; pass a lower level for a coarser test.
    RayOctreeQuery(std::vector<RayQueryResult>& result, const Ray& ray, RayQueryLevel level = RAY_TRIANGLE,
        float maxDistance = M_INFINITY, unsigned char drawableFlags = DRAWABLE_ANY,
        unsigned viewMask = DEFAULT_VIEWMASK)
        : result_(result), ray_(ray), drawableFlags_(drawableFlags), viewMask_(viewMask), maxDistance_(maxDistance),
          level_(level)
    {
    }
    RayOctreeQuery(const RayOctreeQuery&) = delete;
    RayOctreeQuery& operator=(const RayOctreeQuery&) = delete;

    std::vector<RayQueryResult>& result_;
    Ray ray_;
    unsigned char drawableFlags_;
    unsigned viewMask_;
    float maxDistance_;
    RayQueryLevel level_;
};

}
