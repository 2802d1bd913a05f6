/*
 * Axis-aligned rectangles stored as four edges, one type with integer edges and one with floats.
 * Sizes are derived by subtraction and nothing enforces the edge order, so a width or height can
 * be negative. The types follow different rules: integer containment leaves out the right and
 * bottom edges and integer merging skips empty rectangles, while float containment includes all
 * edges and float merging takes plain minima and maxima. Clipping works alike in both, by moving
 * edges inwards.
 */
#pragma once

#include "engine/math/Vector4.h"

namespace Urho3D
{

/// Rectangle with integer edges; right and bottom are exclusive for pixel areas.
class IntRect
{
public:
    constexpr IntRect() noexcept : left_(0), top_(0), right_(0), bottom_(0) {}
    constexpr IntRect(int left, int top, int right, int bottom) noexcept
        : left_(left), top_(top), right_(right), bottom_(bottom)
    {
    }
    // max is the exclusive corner; the corners are taken as given and not sorted.
    constexpr IntRect(const IntVector2& min, const IntVector2& max) noexcept
        : left_(min.x_), top_(min.y_), right_(max.x_), bottom_(max.y_)
    {
    }
    // Needs at least four readable values, in left, top, right, bottom order.
    explicit IntRect(const int* data) noexcept : left_(data[0]), top_(data[1]), right_(data[2]), bottom_(data[3]) {}

    bool operator==(const IntRect& rhs) const
    {
        return left_ == rhs.left_ && top_ == rhs.top_ && right_ == rhs.right_ && bottom_ == rhs.bottom_;
    }
    bool operator!=(const IntRect& rhs) const { return !(*this == rhs); }
    // Adds edge by edge; this is not a union. Adding (3, 2, 3, 2) shifts the rectangle by 3 and 2.
    IntRect& operator+=(const IntRect& rhs)
    {
        left_ += rhs.left_; top_ += rhs.top_; right_ += rhs.right_; bottom_ += rhs.bottom_;
        return *this;
    }
    IntRect& operator-=(const IntRect& rhs)
    {
        left_ -= rhs.left_; top_ -= rhs.top_; right_ -= rhs.right_; bottom_ -= rhs.bottom_;
        return *this;
    }

    IntVector2 Size() const { return {Width(), Height()}; }
    // With an exclusive right edge no +1 is needed: edges 2 and 5 cover columns 2, 3 and 4, so the
    // width is 3.
    int Width() const { return right_ - left_; }
    int Height() const { return bottom_ - top_; }
    IntVector2 Min() const { return {left_, top_}; }
    IntVector2 Max() const { return {right_, bottom_}; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Right() const { return right_; }
    int Bottom() const { return bottom_; }

    /// Right and bottom edges are outside.
    Intersection IsInside(const IntVector2& point) const
    {
        if (point.x_ < left_ || point.y_ < top_ || point.x_ >= right_ || point.y_ >= bottom_)
            return OUTSIDE;
        return INSIDE;
    }
    Intersection IsInside(const IntRect& rect) const
    {
        // Rectangles that merely share an edge do not overlap: one ending at 10 is outside one
        // starting at 10.
        if (rect.right_ <= left_ || rect.left_ >= right_ || rect.bottom_ <= top_ || rect.top_ >= bottom_)
            return OUTSIDE;
        // Shared edges are allowed here, so a rectangle is inside itself.
        if (rect.left_ >= left_ && rect.right_ <= right_ && rect.top_ >= top_ && rect.bottom_ <= bottom_)
            return INSIDE;
        return INTERSECTS;
    }
    /// Intersection with rect; a disjoint rect leaves an empty (negative-size) result.
    void Clip(const IntRect& rect)
    {
        // The namespace is spelled out because the Min and Max members hide the free functions.
        // Clipping 0..4 to 6..9 leaves left 6 and right 4, a width of -2.
        left_ = Urho3D::Max(left_, rect.left_);
        top_ = Urho3D::Max(top_, rect.top_);
        right_ = Urho3D::Min(right_, rect.right_);
        bottom_ = Urho3D::Min(bottom_, rect.bottom_);
    }
    /// Union; an empty side is ignored.
    void Merge(const IntRect& rect)
    {
        // An empty rectangle is replaced outright, so merging into a default one does not stretch
        // the result to the origin.
        if (Width() <= 0 || Height() <= 0)
        {
            *this = rect;
            return;
        }
        if (rect.Width() <= 0 || rect.Height() <= 0)
            return;
        left_ = Urho3D::Min(left_, rect.left_);
        top_ = Urho3D::Min(top_, rect.top_);
        right_ = Urho3D::Max(right_, rect.right_);
        bottom_ = Urho3D::Max(bottom_, rect.bottom_);
    }

    // Exposes the edges as four consecutive ints, which relies on their declaration order.
    const int* Data() const { return &left_; }
    /// "%d %d %d %d".
    String ToString() const;

    int left_;
    int top_;
    int right_;
    int bottom_;

    static const IntRect ZERO;
};

/// Rectangle with float edges.
class Rect
{
public:
    // All zeros is a real point at the origin to the Merge methods below, not an empty state.
    constexpr Rect() noexcept : left_(0.0f), top_(0.0f), right_(0.0f), bottom_(0.0f) {}
    constexpr Rect(float left, float top, float right, float bottom) noexcept
        : left_(left), top_(top), right_(right), bottom_(bottom)
    {
    }
    constexpr Rect(const Vector2& min, const Vector2& max) noexcept
        : left_(min.x_), top_(min.y_), right_(max.x_), bottom_(max.y_)
    {
    }
    // Maps x, y, z, w to left, top, right, bottom; ToVector4 is the reverse.
    explicit constexpr Rect(const Vector4& vector) noexcept
        : left_(vector.x_), top_(vector.y_), right_(vector.z_), bottom_(vector.w_)
    {
    }
    explicit constexpr Rect(const IntRect& rect) noexcept
        : left_(static_cast<float>(rect.left_)), top_(static_cast<float>(rect.top_)),
          right_(static_cast<float>(rect.right_)), bottom_(static_cast<float>(rect.bottom_))
    {
    }
    explicit Rect(const float* data) noexcept : left_(data[0]), top_(data[1]), right_(data[2]), bottom_(data[3]) {}

    bool operator==(const Rect& rhs) const
    {
        return left_ == rhs.left_ && top_ == rhs.top_ && right_ == rhs.right_ && bottom_ == rhs.bottom_;
    }
    bool operator!=(const Rect& rhs) const { return !(*this == rhs); }

    void Define(const Vector2& min, const Vector2& max) { *this = Rect(min, max); }
    // Only ever grows the rectangle. Starting from the default, merging (5, 5) gives (0, 0, 5, 5),
    // so define the rectangle from a first point when the origin should not be included.
    void Merge(const Vector2& point)
    {
        left_ = Urho3D::Min(left_, point.x_);
        top_ = Urho3D::Min(top_, point.y_);
        right_ = Urho3D::Max(right_, point.x_);
        bottom_ = Urho3D::Max(bottom_, point.y_);
    }
    // Unlike the integer version, there is no check for empty input: a zero-size rect still
    // extends the result to its position.
    void Merge(const Rect& rect)
    {
        left_ = Urho3D::Min(left_, rect.left_);
        top_ = Urho3D::Min(top_, rect.top_);
        right_ = Urho3D::Max(right_, rect.right_);
        bottom_ = Urho3D::Max(bottom_, rect.bottom_);
    }
    // Disjoint rectangles leave right below left or bottom below top, which shows as a negative
    // size.
    void Clip(const Rect& rect)
    {
        left_ = Urho3D::Max(left_, rect.left_);
        top_ = Urho3D::Max(top_, rect.top_);
        right_ = Urho3D::Min(right_, rect.right_);
        bottom_ = Urho3D::Min(bottom_, rect.bottom_);
    }

    Vector2 Min() const { return {left_, top_}; }
    Vector2 Max() const { return {right_, bottom_}; }
    Vector2 Center() const { return {(left_ + right_) * 0.5f, (top_ + bottom_) * 0.5f}; }
    Vector2 Size() const { return {Width(), Height()}; }
    Vector2 HalfSize() const { return Size() * 0.5f; }
    float Width() const { return right_ - left_; }
    float Height() const { return bottom_ - top_; }
    // Goes through the free Equals for each edge, whereas operator== demands exact equality.
    bool Equals(const Rect& rhs) const
    {
        return Urho3D::Equals(left_, rhs.left_) && Urho3D::Equals(top_, rhs.top_) &&
               Urho3D::Equals(right_, rhs.right_) && Urho3D::Equals(bottom_, rhs.bottom_);
    }
    /// Edges count as inside.
    Intersection IsInside(const Vector2& point) const
    {
        // Since edges are inside, a zero-size rectangle still contains its own point, and
        // neighbours sharing an edge both contain the points on it.
        if (point.x_ < left_ || point.y_ < top_ || point.x_ > right_ || point.y_ > bottom_)
            return OUTSIDE;
        return INSIDE;
    }
    Vector4 ToVector4() const { return {left_, top_, right_, bottom_}; }

    const float* Data() const { return &left_; }
    /// "%g %g %g %g".
    String ToString() const;

    // Keep these four together and in this order, as Data() hands out the address of the first.
    float left_;
    float top_;
    float right_;
    float bottom_;

    // FULL spans -1 to 1 on both axes, POSITIVE spans 0 to 1.
    static const Rect FULL;
    static const Rect POSITIVE;
    static const Rect ZERO;
};

} // namespace Urho3D
