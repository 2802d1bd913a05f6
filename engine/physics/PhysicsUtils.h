/*
 * Converts vectors and quaternions between the engine's types and Bullet's, component by
 * component; the casts matter when btScalar is double.
 */
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

namespace Urho3D
{

inline btVector3 ToBtVector3(const Vector3& vector) { return btVector3(vector.x_, vector.y_, vector.z_); }

inline btQuaternion ToBtQuaternion(const Quaternion& quaternion)
{
    return btQuaternion(quaternion.x_, quaternion.y_, quaternion.z_, quaternion.w_);
}

inline Vector3 ToVector3(const btVector3& vector)
{
    return Vector3(static_cast<float>(vector.x()), static_cast<float>(vector.y()), static_cast<float>(vector.z()));
}

inline Quaternion ToQuaternion(const btQuaternion& quaternion)
{
    /* The engine's constructor takes w first and Bullet's takes it last, so reusing the order of
       ToBtQuaternion would scramble the rotation. */
    return Quaternion(static_cast<float>(quaternion.w()), static_cast<float>(quaternion.x()),
        static_cast<float>(quaternion.y()), static_cast<float>(quaternion.z()));
}

}
