/*
 * Builds nodes from templates and compares the resulting subtree, transforms, components and
 * animation with fixed expectations. A case passes a template to CreateObjectNode under the
 * fixture's world and reads the returned node; one case also calls BuildObjectNode on a node that
 * already has content. Random values are checked by replay: the same seed is set before the build
 * and again before Draw is called in the builder's own order. One extra, missing or reordered draw
 * on either side shifts the values that follow. SplitString has a table of its own and needs no
 * fixture.
 */
#include "UnitsFixture.h"

#include "definitions/SplitString.h"

#include "engine/graphics/Light.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/ObjectAnimation.h"
#include "engine/scene/ValueAnimation.h"

using namespace Urho3D;

namespace
{

using BuilderTest = UnitsTest::UnitsTest;

// Maps one generator value, 0 to 32767, linearly onto low..high with both ends reachable: for -3
// and 3, a raw 0 gives -3 and 32767 gives 3. A value is consumed even when low equals high, so
// calls for fixed axes cannot be dropped from a replay.
float Draw(float low, float high)
{
    // Keep this order of operations. Offsets and scales are compared exactly with EXPECT_EQ, and
    // an algebraically equal form could round differently.
    return static_cast<float>(Rand()) * (high - low) / 32767.0f + low;
}

// Looks at direct children only and keeps their order, which lets the replay below pair its draws
// with the right sibling.
std::vector<Node*> ChildrenNamed(Node* node, const char* name)
{
    std::vector<Node*> found;
    for (const SharedPtr<Node>& child : node->GetChildren())
    {
        if (child->GetName() == name)
            found.push_back(child.Get());
    }
    return found;
}

/// Names and component counts of a subtree, depth first, to compare two builds.
void Describe(Node* node, std::string& out)
{
    // A node "a" with two components and one bare child "b" gives "a(2)[b(0)[]]". The brackets
    // tell a child from a sibling; component types and transforms are not part of the text, so
    // differences there go unnoticed.
    out += node->GetName().CString();
    out += "(" + std::to_string(node->GetNumComponents()) + ")[";
    for (const SharedPtr<Node>& child : node->GetChildren())
        Describe(child, out);
    out += "]";
}

}

// Text with n bars gives n + 1 pieces, so a lone bar gives two empty ones. Empty text is the
// exception and gives none. Blanks around a piece are kept.
TEST(SplitStringTest, PiecesBetweenBars)
{
    const struct
    {
        const char* text;
        std::vector<std::string> parts;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"Particle/Fire.xml|pe", {"Particle/Fire.xml", "pe"}},
        {"a||b", {"a", "", "b"}},
        {"a|", {"a", ""}},
        {"|", {"", ""}},
        {" a | b ", {" a ", " b "}},
    };
    for (const auto& c : cases)
    {
        // The leftover entry makes a row fail if the output is appended to instead of replaced,
        // the empty text included.
        std::vector<std::string> parts{"stale"};
        EXPECT_EQ(static_cast<int>(c.parts.size()), SplitString(c.text, parts)) << c.text;
        EXPECT_EQ(c.parts, parts) << c.text;
    }
}

TEST_F(BuilderTest, RandomTransformsReplaceFixedOnesDrawnZYX)
{
    // Between this seed and the end of the build nothing else may draw, or the replay starts out
    // of step.
    SetRandomSeed(4711);
    Node* node = app->CreateObjectNode(world, Template("randparts"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(String("randparts"), node->GetName());
    std::vector<Node*> parts = ChildrenNamed(node, "part");
    ASSERT_EQ(3u, parts.size()) << "count 3 gives three siblings of the nested template's name";

    // Replay the generator: each part draws its offset, then its rotation, then its scale, z first.
    SetRandomSeed(4711);
    // One stream feeds all three siblings at nine draws each, so the second part starts at the
    // tenth draw and the walk must follow the build order.
    for (Node* part : parts)
    {
        Vector3 offset;
        offset.z_ = Draw(-3.0f, 3.0f);
        offset.y_ = Draw(-2.0f, 2.0f);
        offset.x_ = Draw(-1.0f, 1.0f);
        Vector3 angles;
        // An empty range still costs the generator one value; without this call the y angle would
        // be read from the wrong draw.
        angles.z_ = Draw(0.0f, 0.0f);
        angles.y_ = Draw(0.0f, 90.0f);
        angles.x_ = Draw(0.0f, 0.0f);
        Vector3 scale;
        scale.z_ = Draw(1.0f, 1.0f);
        scale.y_ = Draw(1.0f, 1.0f);
        scale.x_ = Draw(1.0f, 2.0f);

        EXPECT_EQ(offset, part->GetPosition()) << "the fixed offset 7 7 7 is replaced";
        EXPECT_TRUE(Quaternion(angles.x_, angles.y_, angles.z_).Equals(part->GetRotation()));
        EXPECT_EQ(scale, part->GetScale()) << "the fixed scale 3 is lost";
        EXPECT_GE(angles.y_, 0.0f);
        EXPECT_LE(angles.y_, 90.0f);
        EXPECT_EQ(1.0f, part->GetScale().y_);
        EXPECT_EQ(1.0f, part->GetScale().z_);
    }
    // Different positions show that siblings draw for themselves and do not share one transform.
    EXPECT_NE(parts[0]->GetPosition(), parts[1]->GetPosition());
    EXPECT_NE(parts[1]->GetPosition(), parts[2]->GetPosition());
}

TEST_F(BuilderTest, FixedTransformLightAndMaterials)
{
    Node* node = app->CreateObjectNode(world, Template("fixed"));
    EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), node->GetPosition());
    EXPECT_TRUE(Quaternion(0.0f, 90.0f, 0.0f).Equals(node->GetRotation()));
    EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), node->GetScale());
    EXPECT_EQ(0u, node->GetNumComponents());

    Node* lamp = app->CreateObjectNode(world, Template("lamp"));
    auto* light = lamp->GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(LIGHT_POINT, light->GetLightType());
    EXPECT_EQ(Color(1.0f, 0.5f, 0.25f, 1.0f), light->GetColor());
    EXPECT_EQ(12.0f, light->GetRange());
    EXPECT_EQ(3.0f, light->GetFadeDistance());
    EXPECT_EQ(150.0f, light->GetDrawDistance());
    EXPECT_TRUE(light->GetCastShadows());

    Node* painted = app->CreateObjectNode(world, Template("painted"));
    auto* model = painted->GetComponent<StaticModel>();
    ASSERT_NE(model, nullptr);
    // The cache hands out one shared instance per resource name, so equal pointers prove that the
    // slot holds that very material and not a copy.
    EXPECT_EQ(cache->GetResource<Material>("Materials/UnitA.xml"), model->GetMaterial(0));
    EXPECT_EQ(cache->GetResource<Material>("Materials/UnitB.xml"), model->GetMaterial(1));
    EXPECT_FALSE(model->GetCastShadows());
}

TEST_F(BuilderTest, CollisionShapeMergesPartsUnlessOwn)
{
    Node* merged = app->CreateObjectNode(world, Template("merged"));
    auto* shape = merged->GetComponent<CollisionShape>();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(SHAPE_BOX, shape->GetShapeType());
    // Own box -1..1; parts' boxes moved by (3, 0, 0) and (-3, 0, 1), the part's turn ignored.
    EXPECT_EQ(Vector3(8.0f, 2.0f, 3.0f), shape->GetSize());
    // The merged box spans z from -1 to 2, which would put its centre at (0, 0, 0.5); the expected
    // 0.5 lies on y and so can only come from the offset.
    EXPECT_EQ(Vector3(0.0f, 0.5f, 0.0f), shape->GetPosition()) << "coffset, not the box centre";
    // The parts' boxes are already in the merged shape, so a shape left on a part would count its
    // volume twice.
    for (const SharedPtr<Node>& part : merged->GetChildren())
        EXPECT_EQ(nullptr, part->GetComponent<CollisionShape>()) << part->GetName().CString();

    Node* own = app->CreateObjectNode(world, Template("ownshape"));
    ASSERT_NE(own->GetComponent<CollisionShape>(), nullptr);
    // Size 2 on each axis is the node's own box alone. The wing is left out of it and carries a
    // shape itself.
    EXPECT_EQ(Vector3(2.0f, 2.0f, 2.0f), own->GetComponent<CollisionShape>()->GetSize());
    ASSERT_NE(own->GetChild("wingr"), nullptr);
    EXPECT_NE(nullptr, own->GetChild("wingr")->GetComponent<CollisionShape>());

    auto* ball = app->CreateObjectNode(world, Template("ball"))->GetComponent<CollisionShape>();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(SHAPE_SPHERE, ball->GetShapeType());
    EXPECT_FLOAT_EQ(4.0f, ball->GetSize().x_) << "(2 + 4 + 6) / 3";
    auto* capital = app->CreateObjectNode(world, Template("capitalball"))->GetComponent<CollisionShape>();
    ASSERT_NE(capital, nullptr);
    // The type name is matched with its case, and a name that does not match falls back to a box
    // with the unaveraged size.
    EXPECT_EQ(SHAPE_BOX, capital->GetShapeType()) << "\"Sphere\" is not \"sphere\"";
    EXPECT_EQ(Vector3(2.0f, 4.0f, 6.0f), capital->GetSize());

    EXPECT_EQ(nullptr, app->CreateObjectNode(world, Template("hollow"))->GetComponent<CollisionShape>())
        << "nothing gives the shape a size";
}

// The child's name depends on how the template states its emitter. The names are matched
// literally, "partical" included, and "pe" is the one that the StartEmitter test looks up.
TEST_F(BuilderTest, EmitterChildNames)
{
    const struct
    {
        const char* id;
        const char* child;
    } cases[] = {{"emitplain", "partical"}, {"emitpe", "pe"}, {"emitextra", "pe"}, {"emitempty", nullptr}};
    for (const auto& c : cases)
    {
        Node* node = app->CreateObjectNode(world, Template(c.id));
        if (!c.child)
        {
            EXPECT_EQ(0u, node->GetNumChildren()) << c.id;
            continue;
        }
        ASSERT_EQ(1u, node->GetNumChildren()) << c.id;
        Node* child = node->GetChild(0u);
        EXPECT_EQ(String(c.child), child->GetName()) << c.id;
        EXPECT_EQ(Vector3(0.0f, 5.0f, 0.0f), child->GetPosition());
        auto* emitter = child->GetComponent<ParticleEmitter>();
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(cache->GetResource<ParticleEffect>("Particle/Test.xml"), emitter->GetEffect());
        // Emitters are built switched off, so a new node shows no particles until something starts
        // them.
        EXPECT_FALSE(emitter->IsEmitting());
    }
}

TEST_F(BuilderTest, GrowthAnimationOnlyWithModel)
{
    Node* grow = app->CreateObjectNode(world, Template("grow"));
    ObjectAnimation* animation = grow->GetObjectAnimation();
    ASSERT_NE(animation, nullptr);
    ValueAnimation* scale = animation->GetAttributeAnimation("Scale");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(IM_LINEAR, scale->GetInterpolationMethod());
    EXPECT_EQ(WM_LOOP, animation->GetAttributeAnimationWrapMode("Scale"));
    const auto& frames = scale->GetKeyFrames();
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ(0.0f, frames[0].time_);
    EXPECT_EQ(Vector3::ONE, frames[0].value_.GetVector3());
    // From 1 at time 0 to 101 at 1000 s, linear interpolation adds 0.1 per second to each axis;
    // the loop mode then starts again at 1.
    EXPECT_EQ(1000.0f, frames[1].time_);
    EXPECT_TRUE(Vector3(101.0f, 101.0f, 101.0f).Equals(frames[1].value_.GetVector3()));

    EXPECT_EQ(nullptr, app->CreateObjectNode(world, Template("growbare"))->GetObjectAnimation());
}

TEST_F(BuilderTest, RigidBodyRandomVelocityNeedsBothEnds)
{
    SetRandomSeed(99);
    Node* tumble = app->CreateObjectNode(world, Template("tumble"));
    auto* body = tumble->GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    SetRandomSeed(99);
    Vector3 linear;
    // Velocities are drawn x first and linear before angular, the reverse axis order of the node
    // transforms above.
    linear.x_ = Draw(1.0f, 2.0f);
    linear.y_ = Draw(3.0f, 4.0f);
    linear.z_ = Draw(5.0f, 6.0f);
    Vector3 angular;
    angular.x_ = Draw(-1.0f, 1.0f);
    angular.y_ = Draw(-2.0f, 2.0f);
    angular.z_ = Draw(-3.0f, 3.0f);
    EXPECT_TRUE(linear.Equals(body->GetLinearVelocity()));
    EXPECT_TRUE(angular.Equals(body->GetAngularVelocity()));
    EXPECT_EQ(2.0f, body->GetMass());
    EXPECT_FLOAT_EQ(1.1f, body->GetFriction());
    EXPECT_FLOAT_EQ(0.5f, body->GetLinearDamping());
    EXPECT_FLOAT_EQ(0.5f, body->GetAngularDamping());
    // Bullet lets a body sleep only when its speed is below the threshold, so with 0 slow motion
    // does not put it to sleep.
    EXPECT_EQ(0.0f, body->GetLinearRestThreshold());

    auto* half = app->CreateObjectNode(world, Template("halfrange"))->GetComponent<RigidBody>();
    ASSERT_NE(half, nullptr);
    // A range with one end missing counts as no range: the velocity stays zero instead of being
    // drawn against a default.
    EXPECT_EQ(Vector3::ZERO, half->GetLinearVelocity());
    EXPECT_FLOAT_EQ(0.5f, half->GetFriction());
    EXPECT_EQ(0.0f, half->GetLinearDamping());
    EXPECT_TRUE(half->IsKinematic());
}

TEST_F(BuilderTest, RebuildingANodeGivesTheSameTree)
{
    Node* node = app->CreateObjectNode(world, Template("merged"));
    std::string first;
    Describe(node, first);
    // Building on a used node must first clear what the earlier build left, or children and
    // components would pile up.
    app->BuildObjectNode(node, Template("merged"));
    std::string second;
    Describe(node, second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(2u, node->GetNumComponents()) << "model and shape, nothing doubled: " << second;

    // Going from a template with parts to one without shows that leftovers are removed even when
    // nothing takes their place.
    app->BuildObjectNode(node, Template("fixed"));
    EXPECT_EQ(0u, node->GetNumChildren());
    EXPECT_EQ(0u, node->GetNumComponents());
}

TEST_F(BuilderTest, NodeCountOfOneBuildIsCapped)
{
    // 50 x 50 x 50 leaves under 50 x 50 branches: more than a build may make.
    EngineDef leaf;
    // Levels are filled from the inside out because each parent stores copies of the level below
    // as it stands at that moment. Uncapped, the tree would have 1 + 50 + 2500 + 125000 = 127551
    // nodes.
    leaf.id = "leaf";
    EngineDef twig;
    twig.id = "twig";
    for (int i = 0; i < 50; ++i)
        twig.subObjects.emplace_back(new EngineDef(leaf));
    EngineDef branch;
    branch.id = "branch";
    for (int i = 0; i < 50; ++i)
        branch.subObjects.emplace_back(new EngineDef(twig));
    EngineDef tree;
    tree.id = "tree";
    for (int i = 0; i < 50; ++i)
        tree.subObjects.emplace_back(new EngineDef(branch));

    Node* node = app->CreateObjectNode(world, tree);
    ASSERT_NE(node, nullptr);
    // The recursive count covers descendants only, hence the 1 for the root, which counts towards
    // the cap as well.
    const unsigned built = node->GetNumChildren(true) + 1;
    EXPECT_EQ(100000u, built);

    // The next build starts its own count.
    Node* small = app->CreateObjectNode(world, branch);
    // 50 twigs and 2500 leaves, root excluded. A count carried over from the capped build would
    // leave this one short.
    EXPECT_EQ(50u + 50u * 50u, small->GetNumChildren(true));
}
