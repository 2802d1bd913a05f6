/*
 * Turns a shape type, size and node scale into a Bullet volume and keeps the rigid body on the
 * same node informed. Most setters go through Set(), which rebuilds the volume only when type or
 * size changes and otherwise just notifies the body of a move. A rebuild creates the new volume,
 * lets the body update its compound, and only then frees the old one. The weak pointer to the body
 * marks who may still hold the volume, so it is released there before it goes away.
 */
#include "engine/physics/CollisionShape.h"

#include "engine/physics/PhysicsUtils.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConeShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

namespace Urho3D
{

namespace
{

bool IsUsable(float extent) { return std::isfinite(extent) && extent > 0.0f; }

/// A box or cylinder of the given full size; none when a side is degenerate.
template <class Shape> std::unique_ptr<btCollisionShape> MakeBoxLikeShape(const Vector3& extent, float margin)
{
    if (!IsUsable(extent.x_) || !IsUsable(extent.y_) || !IsUsable(extent.z_))
        return nullptr;
    // Bullet's box and cylinder constructors take half extents: a full size of (2, 4, 0.04)
    // becomes (1, 2, 0.02), which also limits a margin of 0.04 to 0.02.
    Vector3 half = extent * 0.5f;
    auto shape = std::make_unique<Shape>(ToBtVector3(half));
    // Bullet keeps the margin inside the shape, so it may not exceed the smallest half extent.
    shape->setMargin(std::min({margin, half.x_, half.y_, half.z_}));
    return shape;
}

}

CollisionShape::CollisionShape(Context* context) :
    Component(context)
{
}

CollisionShape::~CollisionShape()
{
    // Members are destroyed after this body runs, so the compound has to let go of the raw pointer
    // now or it would be left dangling.
    if (rigidBody_ && shape_)
        rigidBody_->ReleaseShape(shape_.get());
}

void CollisionShape::SetSphere(float diameter, const Vector3& position, const Quaternion& rotation)
{
    Set(SHAPE_SPHERE, Vector3(diameter, diameter, diameter), position, rotation);
}

void CollisionShape::SetBox(const Vector3& size, const Vector3& position, const Quaternion& rotation)
{
    Set(SHAPE_BOX, size, position, rotation);
}

void CollisionShape::SetCylinder(float diameter, float height, const Vector3& position, const Quaternion& rotation)
{
    Set(SHAPE_CYLINDER, Vector3(diameter, height, diameter), position, rotation);
}

void CollisionShape::SetCapsule(float diameter, float height, const Vector3& position, const Quaternion& rotation)
{
    Set(SHAPE_CAPSULE, Vector3(diameter, height, diameter), position, rotation);
}

void CollisionShape::SetCone(float diameter, float height, const Vector3& position, const Quaternion& rotation)
{
    Set(SHAPE_CONE, Vector3(diameter, height, diameter), position, rotation);
}

void CollisionShape::SetShapeType(ShapeType type)
{
    // The stored size is kept but read anew: (2, 6, 2) is a capsule 6 high, and as a sphere just a
    // diameter of 2.
    Set(type, size_, position_, rotation_);
}

void CollisionShape::SetSize(const Vector3& size)
{
    Set(shapeType_, size, position_, rotation_);
}

void CollisionShape::SetPosition(const Vector3& position)
{
    Set(shapeType_, size_, position, rotation_);
}

void CollisionShape::SetRotation(const Quaternion& rotation)
{
    Set(shapeType_, size_, position_, rotation);
}

void CollisionShape::SetTransform(const Vector3& position, const Quaternion& rotation)
{
    Set(shapeType_, size_, position, rotation);
}

void CollisionShape::SetMargin(float margin)
{
    margin_ = std::max(margin, 0.0f);
    // Calls the rebuild directly, because Set() does not compare margins and would see no change.
    UpdateShape();
}

void CollisionShape::Set(ShapeType type, const Vector3& size, const Vector3& position, const Quaternion& rotation)
{
    // Both flags must be computed before the fields are overwritten. A missing volume also counts
    // as changed, so a shape that had no usable size is tried again.
    bool volumeChanged = type != shapeType_ || size != size_ || !shape_;
    bool placeChanged = position != position_ || rotation != rotation_;
    shapeType_ = type;
    size_ = size;
    position_ = position;
    rotation_ = rotation;
    // A rebuild notifies the body itself, so one call covers a change of both volume and place.
    if (volumeChanged)
        UpdateShape();
    else if (placeChanged)
        NotifyRigidBody(shape_.get());
}

void CollisionShape::OnNodeSet(Node* node)
{
    if (node)
    {
        node->AddListener(this);
        // Must precede UpdateShape(), since CreateShape() reads the cached scale, not the node.
        cachedWorldScale_ = node->GetWorldScale();
        UpdateShape();
    }
    else if (rigidBody_)
    {
        rigidBody_->ReleaseShape(shape_.get());
        // Cleared so that the destructor does not release the same volume a second time.
        rigidBody_.Reset();
    }
}

void CollisionShape::OnMarkedDirty(Node* node)
{
    Vector3 scale = node->GetWorldScale();
    // Moves and rotations leave the volume alone. The cache changes only on a rebuild, so tiny
    // steps add up: growing by 0.000004 per call triggers one on the third.
    if (!scale.Equals(cachedWorldScale_, 1e-5f))
    {
        cachedWorldScale_ = scale;
        UpdateShape();
    }
}

void CollisionShape::OnSetEnabled()
{
    NotifyRigidBody(shape_.get());
}

void CollisionShape::UpdateShape()
{
    // The old volume lives until no compound refers to it any more.
    std::unique_ptr<btCollisionShape> old = std::move(shape_);
    shape_ = CreateShape();
    // Passes the old volume, because that is the one a previous body may still hold; it is freed
    // when this function returns.
    NotifyRigidBody(old.get());
}

void CollisionShape::NotifyRigidBody(btCollisionShape* heldShape)
{
    Node* node = GetNode();
    RigidBody* body = node ? node->GetComponent<RigidBody>() : nullptr;
    // The node has lost its body or got another one, so the previous holder must drop the volume
    // first.
    if (rigidBody_ && rigidBody_ != body)
    {
        rigidBody_->ReleaseShape(heldShape);
        rigidBody_.Reset();
    }
    if (body)
        body->UpdateCompound();
}

std::unique_ptr<btCollisionShape> CollisionShape::CreateShape() const
{
    // A mirrored node has negative scale, but its volume needs positive extents. The sign of size_
    // is kept, so a negative size still yields no volume.
    Vector3 scale(std::fabs(cachedWorldScale_.x_), std::fabs(cachedWorldScale_.y_), std::fabs(cachedWorldScale_.z_));
    Vector3 extent = size_ * scale;
    // A sphere scales with the node's X scale alone.
    float radius = extent.x_ * 0.5f;
    std::unique_ptr<btCollisionShape> shape;
    switch (shapeType_)
    {
    case SHAPE_BOX:
        shape = MakeBoxLikeShape<btBoxShape>(extent, margin_);
        break;
    case SHAPE_SPHERE:
        if (IsUsable(radius))
            shape = std::make_unique<btSphereShape>(radius);
        break;
    case SHAPE_CYLINDER:
        shape = MakeBoxLikeShape<btCylinderShape>(extent, margin_);
        break;
    case SHAPE_CAPSULE:
        // Bullet wants the length between the cap centres: diameter 1 and height 3 give radius 0.5
        // and length 2. A height below the diameter is clamped to length 0, leaving a ball, so y
        // need only be finite.
        if (IsUsable(radius) && std::isfinite(extent.y_))
            shape = std::make_unique<btCapsuleShape>(radius, std::max(extent.y_ - 2.0f * radius, 0.0f));
        break;
    case SHAPE_CONE:
        if (IsUsable(radius) && IsUsable(extent.y_))
            shape = std::make_unique<btConeShape>(radius, extent.y_);
        break;
    }
    // Boxes and cylinders already have their limited margin, and Bullet uses a sphere's radius as
    // its margin.
    if (shape && (shapeType_ == SHAPE_CAPSULE || shapeType_ == SHAPE_CONE))
        shape->setMargin(margin_);
    return shape;
}

}
