#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <memory>

class btCollisionShape;

namespace Urho3D
{

class RigidBody;

enum ShapeType
{
    SHAPE_BOX = 0,
    SHAPE_SPHERE,
    SHAPE_CYLINDER,
    SHAPE_CAPSULE,
    SHAPE_CONE,
};

/// One collision volume of the rigid body on the same node. Several shapes on a node make up one
/// compound; the node's world scale scales the volume and its offset.
class CollisionShape : public Component
{
    URHO3D_OBJECT(CollisionShape, Component);

public:
    explicit CollisionShape(Context* context);
    ~CollisionShape() override;

    void SetSphere(float diameter, const Vector3& position = Vector3::ZERO,
        const Quaternion& rotation = Quaternion::IDENTITY);
    void SetBox(const Vector3& size, const Vector3& position = Vector3::ZERO,
        const Quaternion& rotation = Quaternion::IDENTITY);
    /// The height runs along the local Y axis.
    void SetCylinder(float diameter, float height, const Vector3& position = Vector3::ZERO,
        const Quaternion& rotation = Quaternion::IDENTITY);
    /// The height includes both caps.
    void SetCapsule(float diameter, float height, const Vector3& position = Vector3::ZERO,
        const Quaternion& rotation = Quaternion::IDENTITY);
    void SetCone(float diameter, float height, const Vector3& position = Vector3::ZERO,
        const Quaternion& rotation = Quaternion::IDENTITY);
    void SetShapeType(ShapeType type);
    /// Box: the edge lengths; sphere: x is the diameter; cylinder, capsule, cone: x the diameter, y the height.
    void SetSize(const Vector3& size);
    /// Offset from the node, in the node's local space before its scale.
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    void SetTransform(const Vector3& position, const Quaternion& rotation);
    void SetMargin(float margin);

    ShapeType GetShapeType() const { return shapeType_; }
    const Vector3& GetSize() const { return size_; }
    const Vector3& GetPosition() const { return position_; }
    const Quaternion& GetRotation() const { return rotation_; }
    float GetMargin() const { return margin_; }
    /// The node's world scale the volume was last built with.
    const Vector3& GetCachedWorldScale() const { return cachedWorldScale_; }
    /// Null while the size gives no usable volume (zero, negative or not finite).
    btCollisionShape* GetCollisionShape() const { return shape_.get(); }

protected:
    void OnNodeSet(Node* node) override;
    void OnMarkedDirty(Node* node) override;
    void OnSetEnabled() override;

private:
    friend class RigidBody;

    void Set(ShapeType type, const Vector3& size, const Vector3& position, const Quaternion& rotation);
    /// Builds the Bullet volume again and hands it to the rigid body before the old one goes.
    void UpdateShape();
    /// heldShape is the volume the previous body may still hold.
    void NotifyRigidBody(btCollisionShape* heldShape);
    std::unique_ptr<btCollisionShape> CreateShape() const;

    std::unique_ptr<btCollisionShape> shape_;
    /// The body whose compound holds shape_; set by the body.
    WeakPtr<RigidBody> rigidBody_;
    ShapeType shapeType_ = SHAPE_BOX;
    Vector3 size_ = Vector3::ONE;
    Vector3 position_ = Vector3::ZERO;
    Quaternion rotation_ = Quaternion::IDENTITY;
    float margin_ = 0.04f;
    Vector3 cachedWorldScale_ = Vector3::ONE;
};

}
