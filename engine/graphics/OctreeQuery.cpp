/*
 * Tests octant boxes and drawables against a point, sphere, box or frustum, and collects the
 * drawables that match. TestOctant classifies a cell's box, and TestDrawables hands a run of
 * drawables to the shared AddMatching filter along with the shape's own test. Matches are appended
 * to the caller's result vector, which is not cleared here.
 */
#include "engine/graphics/OctreeQuery.h"

#include "engine/graphics/Drawable.h"

namespace Urho3D
{

namespace
{

// The flags and the view mask each need at least one bit in common with the query: query flags 3
// accept a drawable with flag 1 and reject one with flag 4. The inside flag skips only the
// geometry test, so masked or disabled drawables are still left out.
template <class Test> void AddMatching(OctreeQuery& query, Drawable** start, Drawable** end, bool inside, Test test)
{
    for (Drawable** it = start; it != end; ++it)
    {
        Drawable* drawable = *it;
        if (!(drawable->GetDrawableFlags() & query.drawableFlags_) || !(drawable->GetViewMask() & query.viewMask_) ||
            !drawable->IsEnabledEffective())
            continue;
        if (inside || test(drawable->GetWorldBoundingBox()) != OUTSIDE)
            query.result_.push_back(drawable);
    }
}

}

Intersection PointOctreeQuery::TestOctant(const BoundingBox& box, bool inside)
{
    return inside ? INSIDE : box.IsInside(point_);
}

void PointOctreeQuery::TestDrawables(Drawable** start, Drawable** end, bool)
{
    // Passes false whatever the octant result was: an octant box that holds the point says nothing
    // about whether the boxes of its drawables do, so each one is tested.
    AddMatching(*this, start, end, false, [this](const BoundingBox& box) { return box.IsInside(point_); });
}

Intersection SphereOctreeQuery::TestOctant(const BoundingBox& box, bool inside)
{
    return inside ? INSIDE : sphere_.IsInside(box);
}

void SphereOctreeQuery::TestDrawables(Drawable** start, Drawable** end, bool inside)
{
    AddMatching(*this, start, end, inside, [this](const BoundingBox& box) { return sphere_.IsInside(box); });
}

Intersection BoxOctreeQuery::TestOctant(const BoundingBox& box, bool inside)
{
    return inside ? INSIDE : box_.IsInside(box);
}

void BoxOctreeQuery::TestDrawables(Drawable** start, Drawable** end, bool inside)
{
    AddMatching(*this, start, end, inside, [this](const BoundingBox& box) { return box_.IsInside(box); });
}

Intersection FrustumOctreeQuery::TestOctant(const BoundingBox& box, bool inside)
{
    return inside ? INSIDE : frustum_.IsInside(box);
}

void FrustumOctreeQuery::TestDrawables(Drawable** start, Drawable** end, bool inside)
{
    // AddMatching only asks whether the result is OUTSIDE, so the fast test is enough here.
    // TestOctant uses the full test because its result also has to tell INSIDE from a partial
    // overlap.
    AddMatching(*this, start, end, inside, [this](const BoundingBox& box) { return frustum_.IsInsideFast(box); });
}

}
