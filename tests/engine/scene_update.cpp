/*
 * These tests follow one update from the engine's E_UPDATE through the scene's own events to logic
 * components and attribute animation, and they check the order by logging text entries. Scene
 * events and LogicRecorder write into the same log, so their relative positions can be compared.
 * Further tests cover which nodes and components are announced on joining and leaving a scene, and
 * what happens when a handler destroys the scene during its update.
 */
#include "engine/core/CoreEvents.h"
#include "engine/scene/ObjectAnimation.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/ValueAnimation.h"
#include "scene_TestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Urho3D;

namespace
{

class SceneUpdateOrder : public ::testing::Test
{
protected:
    SharedPtr<Context> context_{new Context()};
    std::unique_ptr<Scene> scene_{new Scene(context_)};
    // Destroyed before scene_. A LogicRecorder that was given this log writes "Stop" into it on
    // removal, so its node has to be removed before the fixture ends.
    std::vector<std::string> log_;
    // Declared last and so destroyed first, which ends its subscriptions while the log and the
    // scene they use still exist.
    Object recorder_{context_};

    void Record(StringHash eventType, const char* name)
    {
        // The handler keeps name as a bare pointer, so callers must pass text that outlives the
        // subscription, such as a literal.
        recorder_.SubscribeToEvent(scene_.get(), eventType, [this, name](StringHash, VariantMap& eventData) {
            EXPECT_EQ(eventData[SceneUpdate::P_SCENE].GetPtr(), scene_.get()) << name;
            // The keys of SceneUpdate are used for each recorded event type, so those events must
            // carry scene and time step under the same names. std::to_string writes six decimals,
            // hence "0.500000" for 0.5.
            log_.push_back(std::string(name) + " " + std::to_string(eventData[SceneUpdate::P_TIMESTEP].GetFloat()));
        });
    }

    /// Index of the entry in the log; fails the test when missing.
    size_t Position(const std::string& entry) const
    {
        auto it = std::find(log_.begin(), log_.end(), entry);
        EXPECT_NE(it, log_.end()) << entry;
        // EXPECT does not stop the test, so a missing entry returns the size of the log, one past
        // the last valid index.
        return static_cast<size_t>(it - log_.begin());
    }
};

TEST_F(SceneUpdateOrder, EngineUpdateDrivesTheSceneUpdateInOrder)
{
    Record(E_SCENEUPDATE, "SceneUpdate");
    Record(E_SCENESUBSYSTEMUPDATE, "SceneSubsystemUpdate");
    Record(E_ATTRIBUTEANIMATIONUPDATE, "AttributeAnimationUpdate");
    Record(E_SCENEPOSTUPDATE, "ScenePostUpdate");

    Node* node = scene_->CreateChild("n");
    auto* logic = new LogicRecorder(context_, &log_);
    node->AddComponent(logic);
    // Start runs as soon as the component joins the node. DelayedStart waits for the first update.
    EXPECT_EQ(log_, (std::vector<std::string>{"Start"}));

    // The animation writes the scale between the subsystem update and the post update.
    SharedPtr<ValueAnimation> grow(new ValueAnimation(context_));
    grow->SetKeyFrame(0.0f, Vector3::ONE);
    // From 1 to 11 over 10 seconds the scale grows by 1 per second, so a step of 0.5 should give
    // 1.5.
    grow->SetKeyFrame(10.0f, Vector3(11, 11, 11));
    node->SetAttributeAnimation("Scale", grow);
    Object scaleWatcher(context_);
    std::vector<float> scaleSeen;
    for (StringHash eventType : {E_SCENESUBSYSTEMUPDATE, E_SCENEPOSTUPDATE})
        scaleWatcher.SubscribeToEvent(scene_.get(), eventType,
            [&](StringHash, VariantMap&) { scaleSeen.push_back(node->GetScale().x_); });

    scene_->SetTimeScale(2.0f);
    Object engine(context_);
    VariantMap& eventData = engine.GetEventDataMap();
    eventData[Update::P_TIMESTEP] = 0.25f;
    engine.SendEvent(E_UPDATE, eventData);

    // The scene's step is the engine's step times the time scale.
    std::vector<std::string> sceneEvents;
    for (const std::string& entry : log_)
    {
        // Keeps the entries that begin with a scene event's name and drops those of the logic
        // component, whose positions are checked separately.
        if (entry.find("Scene") == 0 || entry.find("Attribute") == 0)
            sceneEvents.push_back(entry);
    }
    EXPECT_EQ(sceneEvents, (std::vector<std::string>{"SceneUpdate 0.500000", "SceneSubsystemUpdate 0.500000",
                               "AttributeAnimationUpdate 0.500000", "ScenePostUpdate 0.500000"}));
    EXPECT_LT(Position("DelayedStart"), Position("Update"));
    EXPECT_LT(Position("Update"), Position("SceneSubsystemUpdate 0.500000"));
    EXPECT_GT(Position("PostUpdate"), Position("AttributeAnimationUpdate 0.500000"));
    // The first value is read before the animation has run, the second after it.
    EXPECT_EQ(scaleSeen, (std::vector<float>{1.0f, 1.5f}));
    // Elapsed time adds up the scaled step, 0.25 * 2, not the engine's own.
    EXPECT_FLOAT_EQ(scene_->GetElapsedTime(), 0.5f);

    // Disabled logic is skipped; a scene with updates off ignores the engine.
    log_.clear();
    logic->SetEnabled(false);
    scene_->Update(0.5f);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "Update"), 0);
    log_.clear();
    scene_->SetUpdateEnabled(false);
    engine.SendEvent(E_UPDATE, eventData);
    EXPECT_TRUE(log_.empty());

    node->Remove();
    // Stop is still called although the component is disabled and the scene's updates are off.
    EXPECT_EQ(log_, (std::vector<std::string>{"Stop"}));
}

TEST_F(SceneUpdateOrder, NodeAndComponentAnnouncements)
{
    std::vector<std::string> events;
    auto record = [&](StringHash eventType, const char* name) {
        recorder_.SubscribeToEvent(scene_.get(), eventType, [&events, name](StringHash, VariantMap& eventData) {
            // The node is read with the key of NodeAdded for the four event types, so they must
            // share that name. An event without a node would show up as "?".
            auto* node = dynamic_cast<Node*>(eventData[NodeAdded::P_NODE].GetPtr());
            events.push_back(std::string(name) + " " + (node ? node->GetName().CString() : "?"));
        });
    };
    record(E_NODEADDED, "NodeAdded");
    record(E_NODEREMOVED, "NodeRemoved");
    record(E_COMPONENTADDED, "ComponentAdded");
    record(E_COMPONENTREMOVED, "ComponentRemoved");

    // A subtree built outside the scene is announced when it joins, parents first.
    SharedPtr<Node> root(new Node(context_));
    root->SetName("root");
    root->CreateChild("leaf")->CreateComponent<HookRecorder>();
    scene_->AddChild(root);
    // Moving inside the scene is not announced.
    scene_->CreateChild("other")->AddChild(root->GetChild("leaf"));
    // The leaf has already moved under "other", so root leaves alone and a single removal is
    // announced.
    root->Remove();

    EXPECT_EQ(events, (std::vector<std::string>{"NodeAdded root", "NodeAdded leaf", "ComponentAdded leaf",
                          "NodeAdded other", "NodeRemoved root"}));
    events.clear();

    // A handler removing the node again while its removal is announced is announced once.
    recorder_.SubscribeToEvent(scene_.get(), E_NODEREMOVED, [&](StringHash, VariantMap& eventData) {
        // Subscribing the same receiver to the same sender and event replaces the earlier handler,
        // so removals are now logged without the node's name.
        events.push_back("NodeRemoved");
        static_cast<Node*>(eventData[NodeRemoved::P_NODE].GetPtr())->Remove();
    });
    Node* other = scene_->GetChild("other");
    WeakPtr<Node> weakLeaf(other->GetChild("leaf"));
    other->Remove();
    // One entry for "other" and one for its leaf: the nested Remove calls added none. The leaf's
    // component follows after both nodes.
    EXPECT_EQ(events, (std::vector<std::string>{"NodeRemoved", "NodeRemoved", "ComponentRemoved leaf"}));
    EXPECT_TRUE(weakLeaf.Expired());
    EXPECT_EQ(scene_->GetNumChildren(), 0u);
}

TEST_F(SceneUpdateOrder, HandlerDestroyingTheSceneEndsTheUpdate)
{
    auto scene = std::make_shared<Scene>(context_);
    scene->CreateChild("n")->CreateComponent<HookRecorder>();
    std::vector<std::string> seen;
    Object owner(context_);
    owner.SubscribeToEvent(scene.get(), E_SCENEUPDATE, [&](StringHash, VariantMap&) {
        seen.push_back("SceneUpdate");
        // Gives up the test's hold on the scene while Update is still running, so Update has to
        // end after this event instead of going on to the later ones.
        scene.reset();
    });
    // Subscribed without a sender, so a post update would be heard from whichever scene sent it.
    owner.SubscribeToEvent(E_SCENEPOSTUPDATE, [&](StringHash, VariantMap&) { seen.push_back("ScenePostUpdate"); });
    scene->Update(0.1f);
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"SceneUpdate"}));
}

}
