/*
 * Builds an engine node tree from an EngineDef template. CreateObjectNode adds a child node and
 * hands it to BuildObjectNode, which empties it, builds the nested parts by calling
 * CreateObjectNode again, and then puts on transform, model, body, collision shape, emitters and
 * light. Parts come first because the collision step measures them. A file-wide budget counts the
 * template nodes of one outermost build and stops the recursion at the cap.
 */
#include "app/Brimlok.h"
#include "definitions/SplitString.h"

#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/StaticModel.h"
#include "engine/io/Log.h"
#include "engine/math/BoundingBox.h"
#include "engine/math/Random.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/RigidBody.h"
#include "engine/resource/ResourceCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectAnimation.h"
#include "engine/scene/ValueAnimation.h"

using namespace Urho3D;

namespace
{

/// A template may repeat nested parts ("count") at every level, so one object could otherwise ask
/// for millions of nodes; past this many in one build the nested parts are left out.
constexpr unsigned maxNodesPerBuild = 100000;

// Shared by the whole recursion. A depth of 0 means no build is running, so whichever function
// finds it starts a new count; each increment must be matched on the way out, or later builds
// would go on with the old count.
struct BuildBudget
{
    unsigned depth = 0;
    unsigned nodes = 0;
    bool capLogged = false;
    std::string topId;
};

// One instance serves all builds, so they must not overlap on different threads.
BuildBudget budget;

// Rand gives 0 to 32767, so both ends can be drawn: with 1 and 3, a draw of 0 gives 1 and 32767
// gives 3. Equal ends give that value but still use up a draw.
float RandomIn(float low, float high)
{
    return static_cast<float>(Rand()) * (high - low) / 32767.0f + low;
}

// An exact test that marks a value as not set: (0, 0.001, 0) already counts as set.
bool IsZero(const Vector3& v)
{
    return v.x_ == 0.0f && v.y_ == 0.0f && v.z_ == 0.0f;
}

bool IsOne(const Vector3& v)
{
    return v.x_ == 1.0f && v.y_ == 1.0f && v.z_ == 1.0f;
}

/// Components drawn z first, then y, then x, as the object files' random ranges were tuned with.
Vector3 RandomZYX(float lowX, float highX, float lowY, float highY, float lowZ, float highZ)
{
    Vector3 v;
    v.z_ = RandomIn(lowZ, highZ);
    v.y_ = RandomIn(lowY, highY);
    v.x_ = RandomIn(lowX, highX);
    return v;
}

Vector3 RandomXYZ(const Vector3& low, const Vector3& high)
{
    Vector3 v;
    v.x_ = RandomIn(low.x_, high.x_);
    v.y_ = RandomIn(low.y_, high.y_);
    v.z_ = RandomIn(low.z_, high.z_);
    return v;
}

}

Node* Brimlok::CreateObjectNode(Node* parent, const EngineDef& def)
{
    if (!parent)
        return nullptr;
    Node* node = parent->CreateChild(String(def.id.c_str()));
    if (!node)
        return nullptr;

    const bool outermost = budget.depth == 0;
    if (outermost)
    {
        budget.nodes = 0;
        budget.capLogged = false;
        budget.topId = def.id;
    }
    ++budget.nodes;
    ++budget.depth;
    BuildObjectNode(node, def);
    --budget.depth;
    return node;
}

void Brimlok::BuildObjectNode(Node* node, const EngineDef& def)
{
    if (!node)
        return;

    // A rebuild starts from an empty node, but its transform stays: the fixed steps below skip a
    // zero offset, a zero rotate and a scale of one.
    node->RemoveAllComponents();
    node->RemoveAllChildren();

    // A direct rebuild of a node counts as its own build.
    const bool outermost = budget.depth == 0;
    if (outermost)
    {
        // The node exists already and so counts as the first; with two plain parts the count ends
        // at 3.
        budget.nodes = 1;
        budget.capLogged = false;
        budget.topId = def.id;
        ++budget.depth;
    }

    for (const std::unique_ptr<EngineDef>& entry : def.subObjects)
    {
        // Checked before each part, so the count stops at the cap. Outer levels with parts left
        // meet this too, hence the flag that keeps it to a single warning.
        if (budget.nodes >= maxNodesPerBuild)
        {
            if (!budget.capLogged)
            {
                budget.capLogged = true;
                URHO3D_LOGWARNINGF("Object template '%s' expands to more than %u nodes; its further parts are left out",
                    budget.topId.c_str(), maxNodesPerBuild);
            }
            break;
        }
        CreateObjectNode(node, *entry);
    }

    if (!IsZero(def.offset))
        node->SetPosition(def.offset);
    if (!IsZero(def.rotate))
        node->SetRotation(Quaternion(def.rotate.x_, def.rotate.y_, def.rotate.z_));
    if (!IsOne(def.scale))
        node->SetScale(def.scale);

    // The random transform replaces the fixed one instead of adding to it.
    if (!IsZero(def.roffset))
    {
        const Vector3& a = def.roffset;
        // An roffset of (2, 0, 0) gives x between -2 and 2 and sets y and z to 0, even when offset
        // had moved them.
        node->SetPosition(RandomZYX(-a.x_, a.x_, -a.y_, a.y_, -a.z_, a.z_));
    }
    if (!IsZero(def.rrotate))
    {
        const Vector3& a = def.rrotate;
        Vector3 angles = RandomZYX(0.0f, a.x_, 0.0f, a.y_, 0.0f, a.z_);
        node->SetRotation(Quaternion(angles.x_, angles.y_, angles.z_));
    }
    if (!IsOne(def.rscale))
    {
        const Vector3& a = def.rscale;
        // Each axis is drawn by itself between 1 and its limit, so a limit of 0.5 gives 0.5 to 1.
        node->SetScale(RandomZYX(1.0f, a.x_, 1.0f, a.y_, 1.0f, a.z_));
    }

    auto* cache = GetSubsystem<ResourceCache>();
    StaticModel* staticModel = nullptr;
    if (!def.model.empty())
    {
        staticModel = node->CreateComponent<StaticModel>();
        if (staticModel)
        {
            // The model comes before the materials, since it decides how many slots there are to
            // fill.
            if (cache)
                staticModel->SetModel(cache->GetResource<Model>(String(def.model.c_str())));
            staticModel->SetCastShadows(def.shadow);
            // A single material covers the whole model; with several, the position in the list is
            // the slot. One that does not load leaves its slot as it was.
            if (cache && def.material.size() == 1)
            {
                if (auto* material = cache->GetResource<Material>(String(def.material[0].c_str())))
                    staticModel->SetMaterial(material);
            }
            else if (cache && def.material.size() > 1)
            {
                for (unsigned i = 0; i < def.material.size(); ++i)
                {
                    if (auto* material = cache->GetResource<Material>(String(def.material[i].c_str())))
                        staticModel->SetMaterial(i, material);
                }
            }

            if (def.scalevelocity != 0.0f)
            {
                // Grows by scalevelocity per second on every axis and starts over every 1000 seconds.
                SharedPtr<ObjectAnimation> animation(new ObjectAnimation(context_));
                SharedPtr<ValueAnimation> growth(new ValueAnimation(context_));
                growth->SetInterpolationMethod(IM_LINEAR);
                // Read after the scaling above, so growth starts at the drawn scale. From 1 with a
                // scalevelocity of 0.01 the last key is 1 + 10 = 11.
                const Vector3 start = node->GetScale();
                const float grown = def.scalevelocity * 1000.0f;
                growth->SetKeyFrame(0.0f, start);
                growth->SetKeyFrame(1000.0f, start + Vector3(grown, grown, grown));
                animation->AddAttributeAnimation("Scale", growth, WM_LOOP, 1.0f);
                node->SetObjectAnimation(animation);
            }
        }
    }

    if (def.rigidbody)
    {
        if (auto* body = node->CreateComponent<RigidBody>())
        {
            body->SetFriction(0.5f);
            body->SetMass(def.mass);
            if (def.kinematik)
                body->SetKinematic(true);
            // Both ends must differ from the zero vector; a range that starts or ends at (0, 0, 0)
            // gives no start speed.
            if (!IsZero(def.rlinearvelocity.min) && !IsZero(def.rlinearvelocity.max))
            {
                body->SetLinearDamping(0.5f);
                body->SetFriction(1.1f);
                body->SetLinearRestThreshold(0.0f);
                body->SetLinearVelocity(RandomXYZ(def.rlinearvelocity.min, def.rlinearvelocity.max));
            }
            if (!IsZero(def.rangularvelocity.min) && !IsZero(def.rangularvelocity.max))
            {
                body->SetAngularDamping(0.5f);
                body->SetAngularRestThreshold(0.0f);
                body->SetAngularVelocity(RandomXYZ(def.rangularvelocity.min, def.rangularvelocity.max));
            }
        }
    }

    if (def.collision)
    {
        BoundingBox box;
        if (staticModel && staticModel->GetModel())
            box = staticModel->GetBoundingBox();
        if (!def.subObjects.empty() && !def.collisionown)
        {
            for (const SharedPtr<Node>& child : node->GetChildren())
            {
                auto* part = child->GetComponent<StaticModel>();
                if (!part)
                    continue;
                // Only the part's position counts; its rotation and scale are not applied.
                if (part->GetModel())
                {
                    const BoundingBox& partBox = part->GetBoundingBox();
                    const Vector3& at = child->GetPosition();
                    // An own box from -1 to 1 on x and an equal part box placed at x 3 merge to -1
                    // to 4, a size of 5.
                    box.Merge(BoundingBox(partBox.min_ + at, partBox.max_ + at));
                }
                // The merged shape stands for the part as well, so the part's own shape goes.
                if (auto* partShape = child->GetComponent<CollisionShape>())
                    child->RemoveComponent(partShape);
            }
        }
        // A box that nothing filled has no size to give a shape; such a node stays without one.
        if (box.Defined())
        {
            if (auto* shape = node->CreateComponent<CollisionShape>())
            {
                const Vector3 size = box.max_ - box.min_;
                // The sphere takes the mean size as its diameter: (2, 4, 6) gives 4.
                if (def.collisionshape == "sphere")
                    shape->SetSphere((size.x_ + size.y_ + size.z_) / 3.0f);
                else
                    shape->SetBox(size);
                shape->SetPosition(def.coffset);
            }
        }
    }

    std::vector<std::string> parts;
    for (const std::string& entry : def.particalemitter)
    {
        // An entry is an effect name and an optional node name: "smoke|exhaust" gives both, while
        // "smoke" alone falls back to the fixed name. Empty entries are skipped.
        if (SplitString(entry, parts) == 0)
            continue;
        const char* name = parts.size() >= 2 ? parts[1].c_str() : "partical";
        Node* emitterNode = node->CreateChild(String(name));
        if (!emitterNode)
            continue;
        auto* emitter = emitterNode->CreateComponent<ParticleEmitter>();
        emitterNode->SetPosition(Vector3(0.0f, 5.0f, 0.0f));
        if (!emitter)
            continue;
        if (cache)
            emitter->SetEffect(cache->GetResource<ParticleEffect>(String(parts[0].c_str())));
        // The emitter is left idle and sends out nothing until something switches it on.
        emitter->SetEmitting(false);
    }

    if (def.light)
    {
        if (auto* light = node->CreateComponent<Light>())
        {
            light->SetColor(def.color);
            light->SetRange(def.range);
            light->SetFadeDistance(def.rangefade);
            light->SetDrawDistance(150.0f);
            light->SetCastShadows(def.shadow);
        }
    }

    // Undoes the increment above; for nested calls the depth is CreateObjectNode's to restore.
    if (outermost)
        --budget.depth;
}
