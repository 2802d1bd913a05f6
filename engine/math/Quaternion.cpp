/*
 * Converts between quaternions and other forms of rotation (axis and angle, Euler angles, basis
 * vectors, matrices) and blends two rotations. The look-rotation builder makes an orthonormal
 * basis, which passes through a matrix whose entries are then turned into a quaternion; its
 * degenerate case uses the shortest-arc builder, which falls back on axis and angle for opposite
 * vectors. Vectors are treated as columns, so in a product the right factor acts first. The
 * extractors assume a unit quaternion and do not normalise it.
 */
#include "engine/math/Quaternion.h"

namespace Urho3D
{

const Quaternion Quaternion::IDENTITY;

void Quaternion::FromAngleAxis(float angle, const Vector3& axis)
{
    Vector3 normAxis = axis.Normalized();
    // A quaternion holds the half angle: 90 degrees about z gives w = z = cos(45) = 0.7071.
    float halfAngle = angle * M_DEGTORAD_2;
    float sinAngle = std::sin(halfAngle);
    w_ = std::cos(halfAngle);
    x_ = normAxis.x_ * sinAngle;
    y_ = normAxis.y_ * sinAngle;
    z_ = normAxis.z_ * sinAngle;
}

void Quaternion::FromEulerAngles(float x, float y, float z)
{
    // Yaw is applied last, so it is the leftmost factor.
    float hx = x * M_DEGTORAD_2;
    float hy = y * M_DEGTORAD_2;
    float hz = z * M_DEGTORAD_2;
    Quaternion pitch(std::cos(hx), std::sin(hx), 0.0f, 0.0f);
    Quaternion yaw(std::cos(hy), 0.0f, std::sin(hy), 0.0f);
    Quaternion roll(std::cos(hz), 0.0f, 0.0f, std::sin(hz));
    *this = yaw * pitch * roll;
}

void Quaternion::FromRotationTo(const Vector3& start, const Vector3& end)
{
    Vector3 normStart = start.Normalized();
    Vector3 normEnd = end.Normalized();
    float d = normStart.DotProduct(normEnd);

    // At d = -1 the divisor s below would be zero, so nearly opposite vectors take the other
    // branch.
    if (d > -1.0f + M_EPSILON)
    {
        Vector3 c = normStart.CrossProduct(normEnd);
        // Since 1 + cos(a) = 2 * cos(a/2)^2, s is 2 * cos(a/2). Half of it is w, and the cross
        // product of length sin(a) divided by it has length sin(a/2). Perpendicular vectors give d
        // = 0, s = 1.414 and w = 0.707.
        float s = std::sqrt((1.0f + d) * 2.0f);
        float invS = 1.0f / s;
        w_ = 0.5f * s;
        x_ = c.x_ * invS;
        y_ = c.y_ * invS;
        z_ = c.z_ * invS;
    }
    else
    {
        Vector3 axis = Vector3::RIGHT.CrossProduct(normStart);
        // A start along x makes the first cross product vanish; y is then certain to be
        // perpendicular enough.
        if (axis.Length() < M_EPSILON)
            axis = Vector3::UP.CrossProduct(normStart);
        FromAngleAxis(180.0f, axis);
    }
}

void Quaternion::FromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis)
{
    // The constructor takes rows, so each axis ends up as a column. The axes must be orthonormal
    // and right-handed for the extraction to hold.
    Matrix3 matrix(xAxis.x_, yAxis.x_, zAxis.x_, xAxis.y_, yAxis.y_, zAxis.y_, xAxis.z_, yAxis.z_, zAxis.z_);
    FromRotationMatrix(matrix);
}

void Quaternion::FromRotationMatrix(const Matrix3& matrix)
{
    // Branch on the largest diagonal term to keep the square root well away from zero.
    float t = matrix.m00_ + matrix.m11_ + matrix.m22_;
    // For a rotation matrix 1 + t equals 4 * w^2, so invS is 1 / (4 * w) and the off-diagonal
    // differences, such as 4 * w * x, reduce to the components. Identity has t = 3, invS = 0.25
    // and w = 1.
    if (t > 0.0f)
    {
        float invS = 0.5f / std::sqrt(1.0f + t);
        x_ = (matrix.m21_ - matrix.m12_) * invS;
        y_ = (matrix.m02_ - matrix.m20_) * invS;
        z_ = (matrix.m10_ - matrix.m01_) * invS;
        w_ = 0.25f / invS;
    }
    else if (matrix.m00_ > matrix.m11_ && matrix.m00_ > matrix.m22_)
    {
        // Here the root is 2 * |x|. A half turn about x has the diagonal (1, -1, -1), giving invS
        // = 0.25, x = 1 and w = 0.
        float invS = 0.5f / std::sqrt(1.0f + matrix.m00_ - matrix.m11_ - matrix.m22_);
        x_ = 0.25f / invS;
        y_ = (matrix.m01_ + matrix.m10_) * invS;
        z_ = (matrix.m20_ + matrix.m02_) * invS;
        w_ = (matrix.m21_ - matrix.m12_) * invS;
    }
    else if (matrix.m11_ > matrix.m22_)
    {
        float invS = 0.5f / std::sqrt(1.0f + matrix.m11_ - matrix.m00_ - matrix.m22_);
        x_ = (matrix.m01_ + matrix.m10_) * invS;
        y_ = 0.25f / invS;
        z_ = (matrix.m12_ + matrix.m21_) * invS;
        w_ = (matrix.m02_ - matrix.m20_) * invS;
    }
    else
    {
        float invS = 0.5f / std::sqrt(1.0f + matrix.m22_ - matrix.m00_ - matrix.m11_);
        x_ = (matrix.m02_ + matrix.m20_) * invS;
        y_ = (matrix.m12_ + matrix.m21_) * invS;
        z_ = 0.25f / invS;
        w_ = (matrix.m10_ - matrix.m01_) * invS;
    }
}

bool Quaternion::FromLookRotation(const Vector3& direction, const Vector3& up)
{
    // NaN fails every ordered comparison, so the length test alone would let it through.
    if (direction.LengthSquared() < M_EPSILON * M_EPSILON || direction.IsNaN())
        return false;

    Vector3 forward = direction.Normalized();
    Vector3 right = up.CrossProduct(forward);
    Quaternion ret;
    if (right.Length() < M_LARGE_EPSILON)
    {
        // Looking along up (or with no usable up) leaves the roll undetermined: take the shortest arc from +z.
        ret.FromRotationTo(Vector3::FORWARD, forward);
    }
    else
    {
        right.Normalize();
        // Both factors are unit length and perpendicular, so this needs no normalisation.
        Vector3 newUp = forward.CrossProduct(right);
        ret.FromAxes(right, newUp, forward);
    }

    // A NaN in up also slips past the length test above; checking the local result keeps the old
    // value intact on failure.
    if (ret.IsNaN())
        return false;
    *this = ret;
    return true;
}

Vector3 Quaternion::EulerAngles() const
{
    // With R = Ry * Rx * Rz: m12 = -sin(pitch), m02/m22 give yaw, m10/m11 give roll.
    float check = 2.0f * (w_ * x_ - y_ * z_);
    // check is sin(pitch), so pitches beyond about 89.74 degrees are snapped to 90.
    if (check < -0.99999f || check > 0.99999f)
    {
        // Gimbal lock: only yaw - roll (or yaw + roll) is determined; put it all into yaw.
        float m00 = 1.0f - 2.0f * (y_ * y_ + z_ * z_);
        float m01 = 2.0f * (x_ * y_ - w_ * z_);
        if (check > 0.0f)
            return {90.0f, Atan2(m01, m00), 0.0f};
        // At pitch -90, m01 is -sin(yaw + roll), hence the flipped sign.
        return {-90.0f, Atan2(-m01, m00), 0.0f};
    }

    float m02 = 2.0f * (x_ * z_ + w_ * y_);
    float m22 = 1.0f - 2.0f * (x_ * x_ + y_ * y_);
    float m10 = 2.0f * (x_ * y_ + w_ * z_);
    float m11 = 1.0f - 2.0f * (x_ * x_ + z_ * z_);
    // Both arguments of each Atan2 carry the same positive factor cos(pitch), which cancels.
    return {Asin(check), Atan2(m02, m22), Atan2(m10, m11)};
}

Vector3 Quaternion::Axis() const
{
    // This is the sine of the half angle; Max guards against w drifting slightly past 1 through
    // rounding.
    float s = std::sqrt(Max(1.0f - w_ * w_, 0.0f));
    if (s < M_EPSILON)
        return Vector3::ZERO;
    return Vector3(x_, y_, z_) / s;
}

// A negative w gives more than 180 degrees: w = -0.5 yields 240.
float Quaternion::Angle() const { return 2.0f * Acos(w_); }

Matrix3 Quaternion::RotationMatrix() const
{
    return {1.0f - 2.0f * y_ * y_ - 2.0f * z_ * z_, 2.0f * x_ * y_ - 2.0f * w_ * z_, 2.0f * x_ * z_ + 2.0f * w_ * y_,
        2.0f * x_ * y_ + 2.0f * w_ * z_, 1.0f - 2.0f * x_ * x_ - 2.0f * z_ * z_, 2.0f * y_ * z_ - 2.0f * w_ * x_,
        2.0f * x_ * z_ - 2.0f * w_ * y_, 2.0f * y_ * z_ + 2.0f * w_ * x_, 1.0f - 2.0f * x_ * x_ - 2.0f * y_ * y_};
}

Quaternion Quaternion::Slerp(const Quaternion& rhs, float t) const
{
    float cosAngle = DotProduct(rhs);
    Quaternion target = rhs;
    // The two signs describe the same rotation; go the short way round.
    if (cosAngle < 0.0f)
    {
        cosAngle = -cosAngle;
        target = -rhs;
    }

    float t1;
    float t2;
    if (cosAngle < 0.9995f)
    {
        float angle = std::acos(cosAngle);
        float invSinAngle = 1.0f / std::sin(angle);
        // The weights keep the angular speed constant. With 45 degrees between the quaternions and
        // t = 0.5, both are 0.3827 / 0.7071 = 0.541.
        t1 = std::sin((1.0f - t) * angle) * invSinAngle;
        t2 = std::sin(t * angle) * invSinAngle;
    }
    else
    {
        // Nearly equal: the linear blend is accurate and avoids dividing by a tiny sine.
        t1 = 1.0f - t;
        t2 = t;
    }
    return (*this * t1 + target * t2).Normalized();
}

Quaternion Quaternion::Nlerp(const Quaternion& rhs, float t, bool shortestPath) const
{
    // The sign matters only when shortestPath is set; otherwise the blend may take the long way
    // round. Unlike Slerp, the angular speed varies with t.
    float fCos = DotProduct(rhs);
    Quaternion result;
    if (fCos < 0.0f && shortestPath)
        result = (*this) + (((-rhs) - (*this)) * t);
    else
        result = (*this) + ((rhs - (*this)) * t);
    result.Normalize();
    return result;
}

String Quaternion::ToString() const { return Urho3D::ToString("%g %g %g %g", w_, x_, y_, z_); }

} // namespace Urho3D
