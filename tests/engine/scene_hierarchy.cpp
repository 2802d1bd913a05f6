/*
 * These tests build small node trees in a fresh Context and Scene, change them, and check what
 * lookups, events, variables and components report afterwards. The trees own their nodes and
 * components, so the raw pointers here borrow: a WeakPtr shows whether an object has died, and a
 * SharedPtr keeps it readable after its owner lets go. Listeners subscribed to the scene log
 * announcements, while HookRecorder logs the node and scene changes its component is told about.
 * Expectations compare whole logs, so order and repeats count as well as content.
 */
#include "engine/scene/SceneEvents.h"
#include "scene_TestTypes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Urho3D;

namespace
{

const StringHash E_TESTPING("TestPing");

class SceneHierarchy : public ::testing::Test
{
protected:
    // Declared before scene_ because the scene is built from it. Members are destroyed in reverse,
    // so the scene goes while its context still exists.
    SharedPtr<Context> context_{new Context()};
    // Owned outside reference counting, as the game owns its scenes.
    std::shared_ptr<Scene> scene_{std::make_shared<Scene>(context_)};
};

TEST_F(SceneHierarchy, ChildLookupByName)
{
    // scene - a - b - pe
    //       \ c
    Node* a = scene_->CreateChild("a");
    Node* b = a->CreateChild("b");
    Node* pe = b->CreateChild("pe");
    Node* c = scene_->CreateChild("c");
    // A second node named "a", one level further down, shows that a lookup from the scene finds
    // the first one while a lookup from c finds its own child.
    Node* secondA = c->CreateChild("a");

    struct Case
    {
        const char* name;
        bool recursive;
        Node* expected;
    };
    // Without recursion just the direct children match, so "b" and "pe" give null there and are
    // found once recursive is true. A name that matches nothing gives null, not an error.
    const Case cases[] = {
        {"a", false, a},
        {"c", false, c},
        {"b", false, nullptr},
        {"pe", false, nullptr},
        {"b", true, b},
        {"pe", true, pe},
        {"a", true, a},
        {"missing", true, nullptr},
        {"", true, nullptr},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(scene_->GetChild(cs.name, cs.recursive), cs.expected) << cs.name << " " << cs.recursive;
    EXPECT_EQ(c->GetChild("a"), secondA);
    EXPECT_EQ(scene_->GetChild(StringHash("pe"), true), pe);

    EXPECT_EQ(scene_->GetNumChildren(), 2u);
    // The scene itself is not counted: a, b, pe, c and the second "a" make 5, of which a and c are
    // direct children.
    EXPECT_EQ(scene_->GetNumChildren(true), 5u);
    std::vector<Node*> all;
    scene_->GetChildren(all, true);
    // The recursive list is depth first with parents before their children, so the whole branch
    // under a comes before c.
    EXPECT_EQ(all, (std::vector<Node*>{a, b, pe, c, secondA}));
    EXPECT_EQ(pe->GetParent(), b);
    EXPECT_EQ(pe->GetScene(), scene_.get());
}

TEST_F(SceneHierarchy, RemovedSubtreeLeavesTheScene)
{
    Node* a = scene_->CreateChild("a");
    Node* b = a->CreateChild("b");
    // The component belongs to b, so it stays readable below for as long as b is held.
    auto* component = b->CreateComponent<HookRecorder>();
    WeakPtr<Node> weakA(a);
    WeakPtr<Node> weakB(b);
    unsigned idB = b->GetID();
    ASSERT_NE(idB, 0u);
    ASSERT_EQ(scene_->GetNode(idB), b);

    std::vector<StringHash> removedNames;
    Object listener(context_);
    listener.SubscribeToEvent(scene_.get(), E_NODEREMOVED, [&](StringHash, VariantMap& eventData) {
        auto* node = static_cast<Node*>(eventData[NodeRemoved::P_NODE].GetPtr());
        removedNames.push_back(node->GetNameHash());
        // The event's parent has to agree with what the node reports at that moment, so a handler
        // may use either one. For b this is checked while the removal of a is under way.
        EXPECT_EQ(eventData[NodeRemoved::P_PARENT].GetPtr(), node->GetParent());
    });

    // Without this reference b would die together with a, and the reads through b and component
    // below would touch freed memory.
    SharedPtr<Node> holdB(b);
    a->Remove();
    // The scene held the last strong reference to a, so removing it destroys it at once.
    EXPECT_TRUE(weakA.Expired());
    // One Remove call announces the whole subtree, the removed node first and then its
    // descendants.
    EXPECT_EQ(removedNames, (std::vector<StringHash>{"a", "b"}));
    ASSERT_FALSE(weakB.Expired());
    EXPECT_EQ(b->GetScene(), nullptr);
    // b was never removed by itself. It loses its parent because that parent was destroyed.
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(scene_->GetNode(idB), nullptr);
    EXPECT_EQ(component->GetScene(), nullptr);
    // The first entry comes from creating the component inside the scene, the null from the
    // subtree leaving it.
    EXPECT_EQ(component->scenesSet_, (std::vector<Scene*>{scene_.get(), nullptr}));

    // Back in: new ids, the component hears the scene again.
    scene_->AddChild(b);
    EXPECT_EQ(b->GetScene(), scene_.get());
    // The id is read again instead of reusing idB, since joining the scene may give the node
    // another one.
    EXPECT_EQ(scene_->GetNode(b->GetID()), b);
    EXPECT_EQ(component->GetScene(), scene_.get());

    scene_->CreateChild("x")->CreateChild("y");
    // Takes out x with its child y, and b as well. b survives through holdB and reports no scene.
    scene_->RemoveAllChildren();
    EXPECT_EQ(scene_->GetNumChildren(true), 0u);
    EXPECT_EQ(b->GetScene(), nullptr);

    // A node cannot become its own descendant.
    Node* top = scene_->CreateChild("top");
    Node* below = top->CreateChild("below");
    // The call has to be refused without side effects: top stays under the scene and below gains
    // no child. Accepting it would create a cycle cut off from the scene.
    below->AddChild(top);
    EXPECT_EQ(top->GetParent(), scene_.get());
    EXPECT_EQ(below->GetNumChildren(), 0u);
}

TEST_F(SceneHierarchy, NodeVariables)
{
    Node* node = scene_->CreateChild("n");
    // Reading a variable that was never set gives an empty value. It does not need to be created
    // first.
    EXPECT_TRUE(node->GetVar("U").IsEmpty());

    node->SetVar("Count", 3);
    node->SetVar(StringHash("Label"), "text");
    EXPECT_EQ(node->GetVar("Count").GetInt(), 3);
    // Set through the hash of "Label" and read as "label": names are hashed without regard to
    // case, so both reach the same variable.
    EXPECT_EQ(node->GetVar("label").GetString(), "text");
    node->SetVar("Count", 4.5f);
    EXPECT_FLOAT_EQ(node->GetVar("Count").GetFloat(), 4.5f);
    // Setting "Count" again replaced the integer with a float under the same key, so two variables
    // remain, Count and Label.
    EXPECT_EQ(node->GetVars().size(), 2u);

    // A weak reference to an object deleted directly reads as none.
    auto unit = std::make_unique<LogicRecorder>(context_);
    node->SetVar("U", unit.get());
    EXPECT_EQ(node->GetVar("U").GetPtr(), unit.get());
    unit.reset();
    EXPECT_EQ(node->GetVar("U").GetPtr(), nullptr);
}

// The scene holds the sole strong reference to the node, so the first handler's Remove would free
// it in the middle of SendEvent unless the dispatch kept it alive. The second handler must still
// run, with a readable node that has already left the scene, and the node must die once SendEvent
// has returned.
TEST_F(SceneHierarchy, NodeRemovedWhileItsEventIsSentStaysValidForTheDispatch)
{
    Node* node = scene_->CreateChild("sender");
    WeakPtr<Node> weak(node);
    Object remover(context_);
    Object later(context_);
    std::vector<std::string> calls;
    remover.SubscribeToEvent(node, E_TESTPING, [&](StringHash, VariantMap&) {
        calls.push_back("remove");
        node->Remove();
    });
    // Subscribed after remover so that it runs second, when the node is already out of the scene.
    // The log compared below confirms that order.
    later.SubscribeToEvent(node, E_TESTPING, [&](StringHash, VariantMap&) {
        // A failed ASSERT returns from this lambda alone, which is enough to keep the lines below
        // from reading a dead node.
        ASSERT_FALSE(weak.Expired());
        calls.push_back("later " + std::string(node->GetName().CString()));
        EXPECT_EQ(node->GetScene(), nullptr);
    });

    node->SendEvent(E_TESTPING);
    EXPECT_EQ(calls, (std::vector<std::string>{"remove", "later sender"}));
    EXPECT_TRUE(weak.Expired());
}

TEST_F(SceneHierarchy, NodesRemovedFromSceneUpdateHandlers)
{
    // Handlers remove nodes (their own, others) and create new ones while the scene sends its update.
    for (int i = 0; i < 5; ++i)
        scene_->CreateChild("unit")->CreateComponent<HookRecorder>();
    Object handler(context_);
    handler.SubscribeToEvent(scene_.get(), E_SCENEUPDATE, [&](StringHash, VariantMap&) {
        // The result is used without a null check: five units are enough, as two updates remove
        // two of them.
        scene_->GetChild("unit")->Remove();
        scene_->CreateChild("spawned");
        // The unit found after the removal loses its components but remains a child, so it does
        // not change the count.
        if (Node* second = scene_->GetChild("unit"))
            second->RemoveAllComponents();
    });
    scene_->Update(0.1f);
    scene_->Update(0.1f);
    // Each update removes one unit and adds one "spawned" node: 5 units become 4 + 1, then 3 + 2,
    // so the total stays 5.
    EXPECT_EQ(scene_->GetNumChildren(), 5u);
}

TEST_F(SceneHierarchy, ComponentsByType)
{
    // Creating a component from a type hash goes through a registered factory. An unknown type
    // such as "NoSuchType" gives null.
    context_->RegisterFactory<OtherComponent>();
    Node* node = scene_->CreateChild("n");
    Node* child = node->CreateChild("child");

    std::vector<std::string> events;
    Object listener(context_);
    listener.SubscribeToEvent(scene_.get(), E_COMPONENTADDED, [&](StringHash, VariantMap& eventData) {
        // The pointer is cast and used inside the handler, so the component has to be alive during
        // its announcement. The removal handler relies on the same.
        auto* component = static_cast<Component*>(eventData[ComponentAdded::P_COMPONENT].GetPtr());
        EXPECT_EQ(eventData[ComponentAdded::P_NODE].GetPtr(), component->GetNode());
        events.push_back("added " + std::string(component->GetTypeName().CString()));
    });
    listener.SubscribeToEvent(scene_.get(), E_COMPONENTREMOVED, [&](StringHash, VariantMap& eventData) {
        auto* component = static_cast<Component*>(eventData[ComponentRemoved::P_COMPONENT].GetPtr());
        events.push_back("removed " + std::string(component->GetTypeName().CString()));
    });

    auto* recorder = node->CreateComponent<HookRecorder>();
    Component* other = node->CreateComponent(OtherComponent::GetTypeStatic());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetType(), OtherComponent::GetTypeStatic());
    EXPECT_EQ(node->CreateComponent(StringHash("NoSuchType")), nullptr);
    auto* childOther = child->CreateComponent<OtherComponent>();

    EXPECT_EQ(recorder->GetNode(), node);
    EXPECT_EQ(recorder->GetScene(), scene_.get());
    EXPECT_EQ(recorder->nodesSet_, (std::vector<Node*>{node}));
    EXPECT_EQ(recorder->scenesSet_, (std::vector<Scene*>{scene_.get()}));
    EXPECT_EQ(node->GetComponent<HookRecorder>(), recorder);
    EXPECT_EQ(node->GetComponent<OtherComponent>(), other);
    // Asked on a component, the lookup searches the node that component sits on, so it finds its
    // sibling.
    EXPECT_EQ(recorder->GetComponent<OtherComponent>(), other);
    EXPECT_EQ(child->GetComponent<HookRecorder>(), nullptr);
    EXPECT_EQ(scene_->GetComponent<OtherComponent>(), nullptr);
    // The scene has no such component itself, hence null without recursion. With recursion the one
    // on node is met before the one on child.
    EXPECT_EQ(scene_->GetComponent<OtherComponent>(true), other);
    // Both components derive from Component, so the first one added is returned.
    EXPECT_EQ(node->GetDerivedComponent<Component>(), recorder);
    EXPECT_EQ(scene_->GetComponent(other->GetID()), other);
    std::vector<OtherComponent*> found;
    scene_->GetComponents(found, true);
    EXPECT_EQ(found, (std::vector<OtherComponent*>{static_cast<OtherComponent*>(other), childOther}));
    // An existing component is returned as it is. The event list at the end confirms that nothing
    // was added here.
    EXPECT_EQ(node->GetOrCreateComponent<HookRecorder>(), recorder);

    WeakPtr<Component> weakOther(other);
    // The node held the last strong reference, so the component dies here and the raw pointer
    // other must not be used afterwards.
    node->RemoveComponent<OtherComponent>();
    EXPECT_TRUE(weakOther.Expired());
    EXPECT_EQ(node->GetComponent<OtherComponent>(), nullptr);

    // Keeps the recorder readable after it removes itself from the node that owned it.
    SharedPtr<HookRecorder> holdRecorder(recorder);
    recorder->Remove();
    EXPECT_EQ(recorder->GetNode(), nullptr);
    EXPECT_EQ(recorder->GetScene(), nullptr);
    EXPECT_EQ(recorder->nodesSet_, (std::vector<Node*>{node, nullptr}));
    EXPECT_EQ(recorder->scenesSet_, (std::vector<Scene*>{scene_.get(), nullptr}));

    child->RemoveAllComponents();
    EXPECT_EQ(child->GetNumComponents(), 0u);
    // Three additions and three removals in call order. The failed creation of "NoSuchType" left
    // no entry.
    EXPECT_EQ(events, (std::vector<std::string>{"added HookRecorder", "added OtherComponent", "added OtherComponent",
                          "removed OtherComponent", "removed HookRecorder", "removed OtherComponent"}));

    // A component on a node outside any scene has no scene.
    SharedPtr<Node> loose(new Node(context_));
    EXPECT_EQ(loose->CreateComponent<HookRecorder>()->GetScene(), nullptr);
}

TEST_F(SceneHierarchy, DetachedLogicComponentHoldsANode)
{
    Node* node = scene_->CreateChild("unitNode");
    auto unit = std::make_unique<LogicRecorder>(context_);
    EXPECT_EQ(unit->GetNode(), nullptr);
    // Gives the unit a node without putting it into that node's component list, so the node
    // neither owns nor counts it, and the unit has no scene although its node does.
    unit->SetDetachedNode(node);

    EXPECT_EQ(unit->GetNode(), node);
    EXPECT_EQ(unit->GetScene(), nullptr);
    EXPECT_EQ(node->GetNumComponents(), 0u);

    int pings = 0;
    unit->SubscribeToEvent(unit->GetNode(), E_TESTPING, [&](StringHash, VariantMap&) { ++pings; });
    node->SendEvent(E_TESTPING);
    scene_->CreateChild("other")->SendEvent(E_TESTPING);
    // The subscription is bound to one sender, so the ping sent by "other" is not counted.
    EXPECT_EQ(pings, 1);

    // The engine never updates it.
    scene_->Update(0.1f);
    EXPECT_TRUE(unit->ownLog_.empty());

    node->Remove();
    // With its node gone the unit has to report null, not a stale pointer.
    EXPECT_EQ(unit->GetNode(), nullptr);

    // Deleting the unit while it still names a node leaves the node alone.
    Node* second = scene_->CreateChild("second");
    unit->SetDetachedNode(second);
    unit.reset();
    EXPECT_EQ(scene_->GetChild("second"), second);
    // The node must still be able to send after the unit has been deleted.
    second->SendEvent(E_TESTPING);
}

TEST_F(SceneHierarchy, DestroyingTheSceneDetachesEverything)
{
    Node* node = scene_->CreateChild("n");
    auto* component = node->CreateComponent<HookRecorder>();
    // The two holds let the recorded hooks be read after the scene and its nodes are gone.
    SharedPtr<HookRecorder> holdComponent(component);
    auto* sceneComponent = scene_->CreateComponent<HookRecorder>();
    SharedPtr<HookRecorder> holdSceneComponent(sceneComponent);
    WeakPtr<Node> weakNode(node);
    WeakPtr<Scene> weakScene(scene_.get());

    scene_.reset();
    // The weak pointer has to notice the end of the scene even though a std::shared_ptr owned it.
    EXPECT_TRUE(weakScene.Expired());
    EXPECT_TRUE(weakNode.Expired());
    EXPECT_EQ(component->scenesSet_.back(), nullptr);
    EXPECT_EQ(component->GetNode(), nullptr);
    // A component placed on the scene itself is told that the scene is gone, just like one on a
    // child node.
    EXPECT_EQ(sceneComponent->scenesSet_.back(), nullptr);
}

}
