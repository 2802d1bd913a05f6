/*
 * Checks event delivery between objects, above all what happens when handlers change the
 * subscriptions or delete objects while an event is being sent. Probes are made by the fixture and
 * write their names to its log_, so comparing that vector shows both who was called and in what
 * order. Tests that send more than once clear the log in between where they look at one send
 * alone. Type information, subsystems and the frame events of Time are covered at the end, along
 * with objects that outlive their context.
 */
#include "engine/core/Context.h"
#include "engine/core/CoreEvents.h"
#include "engine/core/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Urho3D;

namespace
{

URHO3D_EVENT(E_PING, Ping)
{
    URHO3D_PARAM(P_VALUE, Value);
}

URHO3D_EVENT(E_PONG, Pong)
{
}

// Test object whose handlers record their calls. The log is held by reference, so the vector must
// outlive the probe.
class Probe : public Object
{
    URHO3D_OBJECT(Probe, Object);

public:
    Probe(Context* context, std::string name, std::vector<std::string>& log) : Object(context), name_(std::move(name)), log_(log) {}

    // Without a sender the handler hears the event from anyone; with one it is bound to that
    // object.
    void SubscribeFirst(Object* sender = nullptr)
    {
        if (sender)
            SubscribeToEvent(sender, E_PING, URHO3D_HANDLER(Probe, HandleFirst));
        else
            SubscribeToEvent(E_PING, URHO3D_HANDLER(Probe, HandleFirst));
    }
    void SubscribeSecond() { SubscribeToEvent(E_PING, URHO3D_HANDLER(Probe, HandleSecond)); }
    void HandleFirst(StringHash, VariantMap&) { log_.push_back(name_ + ".first"); }
    void HandleSecond(StringHash, VariantMap&) { log_.push_back(name_ + ".second"); }

    /// Subscribes with a handler that logs the call, then runs `action`.
    void Listen(StringHash eventType, std::function<void()> action = {}, Object* sender = nullptr)
    {
        // The lambda copies action but holds only a plain pointer to the probe. Logging comes
        // first because the action may delete this very probe, after which nothing here may touch
        // it.
        auto handler = [this, action](StringHash, VariantMap&) {
            log_.push_back(name_);
            // Calling an empty std::function throws, so the default argument has to be skipped.
            if (action)
                action();
        };
        if (sender)
            SubscribeToEvent(sender, eventType, handler);
        else
            SubscribeToEvent(eventType, handler);
    }

    std::string name_;
    std::vector<std::string>& log_;
};

// Adds nothing but a second level of type information for the inheritance checks.
class ProbeChild : public Probe
{
    URHO3D_OBJECT(ProbeChild, Probe);

public:
    using Probe::Probe;
};

class EventsTest : public ::testing::Test
{
protected:
    // Gives the test sole ownership, so it can delete a probe at a chosen moment by resetting the
    // pointer.
    std::unique_ptr<Probe> Make(const std::string& name) { return std::make_unique<Probe>(context_.Get(), name, log_); }

    SharedPtr<Context> context_{new Context()};
    std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(EventsTest, SecondSubscriptionReplacesTheFirst)
{
    auto sender = Make("sender");
    auto receiver = Make("r");
    receiver->SubscribeFirst();
    receiver->SubscribeSecond();
    sender->SendEvent(E_PING);
    EXPECT_EQ(log_, Log({"r.second"}));

    // A per-sender handler is a separate slot and takes precedence for that sender only.
    auto other = Make("other");
    receiver->SubscribeFirst(sender.get());
    log_.clear();
    sender->SendEvent(E_PING);
    other->SendEvent(E_PING);
    // One call per send: for its own sender the bound handler runs in place of the general one,
    // not in addition to it.
    EXPECT_EQ(log_, Log({"r.first", "r.second"}));
}

TEST_F(EventsTest, PerSenderReceiversHearOnlyTheirSenderAndComeFirst)
{
    auto senderA = Make("A");
    auto senderB = Make("B");
    auto global = Make("global");
    auto specific = Make("specific");
    Object* seenSender = nullptr;
    // The sender has to be read inside the handler, since GetEventSender is null again once the
    // send is over.
    global->Listen(E_PING, [&] { seenSender = global->GetEventSender(); });
    // Subscribed after the global receiver yet called before it, so being bound to the sender
    // outweighs the order of subscription.
    specific->Listen(E_PING, {}, senderA.get());

    senderB->SendEvent(E_PING);
    EXPECT_EQ(log_, Log({"global"}));
    EXPECT_EQ(seenSender, senderB.get());

    log_.clear();
    senderA->SendEvent(E_PING);
    EXPECT_EQ(log_, Log({"specific", "global"}));
    EXPECT_EQ(seenSender, senderA.get());
    EXPECT_EQ(global->GetEventSender(), nullptr);
}

TEST_F(EventsTest, EventDataReachesHandlers)
{
    auto sender = Make("sender");
    auto receiver = Make("r");
    int value = 0;
    receiver->SubscribeToEvent(E_PING, [&](StringHash type, VariantMap& data) {
        EXPECT_EQ(type, E_PING);
        value = data[Ping::P_VALUE].GetInt();
    });
    VariantMap& data = sender->GetEventDataMap();
    data[Ping::P_VALUE] = 7;
    sender->SendEvent(E_PING, data);
    EXPECT_EQ(value, 7);
}

// Objects here are owned by unique pointers, outside reference counting, and deleted directly from
// inside a handler. Under the address sanitizer any call into a deleted object fails the test.
TEST_F(EventsTest, DestroyingObjectsDuringDispatch)
{
    struct Case
    {
        const char* what;
        int victim; // 0 sender, 1..3 receivers
        int killer;
        Log expected;
    };
    // A victim still waiting for its turn is skipped, while one already called makes no difference
    // to the others. Losing the sender ends the send at once, so r3 is not reached in the last
    // row.
    const Case cases[] = {
        {"receiver destroys itself", 1, 1, {"r1", "r2", "r3"}},
        {"receiver destroys a later one", 3, 1, {"r1", "r2"}},
        {"receiver destroys an earlier one", 1, 2, {"r1", "r2", "r3"}},
        {"receiver destroys the sender", 0, 2, {"r1", "r2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        log_.clear();
        // The sender sits at index 0, so victim and killer serve directly as indices.
        std::unique_ptr<Probe> objects[4] = {Make("sender"), Make("r1"), Make("r2"), Make("r3")};
        for (int i = 1; i <= 3; ++i)
        {
            std::function<void()> action;
            if (i == c.killer)
                action = [&objects, &c] { objects[c.victim].reset(); };
            objects[i]->Listen(E_PING, action);
        }
        objects[0]->SendEvent(E_PING);
        EXPECT_EQ(log_, c.expected);
        EXPECT_EQ(objects[c.victim], nullptr);

        // The survivors still work and the dead one is gone from the registry.
        log_.clear();
        auto next = Make("next");
        next->SendEvent(E_PING);
        // With the sender gone all three receivers remain; otherwise one is missing. A killer that
        // survived runs its action again here, but resetting an empty pointer does nothing.
        EXPECT_EQ(log_.size(), c.victim == 0 ? 3u : 2u);
    }
}

TEST_F(EventsTest, SharedSenderReleasedDuringDispatchLivesUntilItEnds)
{
    SharedPtr<Probe> sender(new Probe(context_, "sender", log_));
    WeakPtr<Probe> watch(sender);
    auto r1 = Make("r1");
    auto r2 = Make("r2");
    // Drops the only strong reference in the middle of the send. The send itself has to hold the
    // sender, or r2 would find it gone.
    r1->Listen(E_PING, [&] { sender.Reset(); });
    r2->Listen(E_PING, [&] { EXPECT_NE(watch.Get(), nullptr); });
    watch->SendEvent(E_PING);
    EXPECT_EQ(log_, Log({"r1", "r2"}));
    EXPECT_TRUE(watch.Expired());
}

TEST_F(EventsTest, DestroyedSenderDropsPerSenderSubscriptions)
{
    auto sender = Make("sender");
    auto receiver = Make("r");
    receiver->Listen(E_PING, {}, sender.get());
    ASSERT_TRUE(receiver->HasEventHandlers());
    sender.reset();
    EXPECT_FALSE(receiver->HasEventHandlers());
}

TEST_F(EventsTest, SubscribingAndUnsubscribingDuringDispatch)
{
    auto sender = Make("sender");
    auto r1 = Make("r1");
    auto r2 = Make("r2");
    auto r3 = Make("r3");
    auto late = Make("late");
    // r1 cancels its own running handler and goes on using the captures, so that handler has to
    // stay alive until it returns. r2 is cancelled before its turn and must be skipped, and late
    // joins too late for this round.
    r1->Listen(E_PING, [&] {
        r1->UnsubscribeFromEvent(E_PING);
        r2->UnsubscribeFromAllEvents();
        late->Listen(E_PING);
    });
    r2->Listen(E_PING);
    r3->Listen(E_PING, [&] { r3->Listen(E_PING); }); // replaces the running handler with a plain one

    sender->SendEvent(E_PING);
    EXPECT_EQ(log_, Log({"r1", "r3"}));
    EXPECT_FALSE(r1->HasSubscribedToEvent(E_PING));

    log_.clear();
    sender->SendEvent(E_PING);
    // r3 answers through its replacement handler and still comes before late.
    EXPECT_EQ(log_, Log({"r3", "late"}));
}

TEST_F(EventsTest, NestedSendsRestoreSenderAndKeepData)
{
    auto outer = Make("outer");
    auto inner = Make("inner");
    auto receiver = Make("r");
    std::vector<Object*> senders;
    receiver->SubscribeToEvent(E_PING, [&](StringHash, VariantMap& data) {
        senders.push_back(receiver->GetEventSender());
        // Fetched while the outer map is still in use, so it must be a different map. If the two
        // were shared, the 2 would overwrite the 1 that is checked after the inner send.
        VariantMap& innerData = inner->GetEventDataMap();
        innerData[Ping::P_VALUE] = 2;
        inner->SendEvent(E_PONG, innerData);
        senders.push_back(receiver->GetEventSender());
        EXPECT_EQ(data[Ping::P_VALUE].GetInt(), 1);
    });
    receiver->SubscribeToEvent(E_PONG, [&](StringHash, VariantMap& data) {
        senders.push_back(receiver->GetEventSender());
        // The deeper send passes no data, so the value is missing from its map and reads as 0.
        EXPECT_EQ(data[Ping::P_VALUE].GetInt(), senders.back() == inner.get() ? 2 : 0);
        // The same event again, one level deeper.
        if (senders.size() == 2)
            outer->SendEvent(E_PONG);
    });
    VariantMap& data = outer->GetEventDataMap();
    data[Ping::P_VALUE] = 1;
    outer->SendEvent(E_PING, data);
    // The outer ping, the inner pong, the deeper outer pong, then outer once more when both pongs
    // have returned to the ping handler.
    EXPECT_EQ(senders, (std::vector<Object*>{outer.get(), inner.get(), outer.get(), outer.get()}));
    EXPECT_EQ(receiver->GetEventSender(), nullptr);
}

TEST_F(EventsTest, ReentrantSendOfTheSameEventWithUnsubscription)
{
    auto sender = Make("sender");
    auto r1 = Make("r1");
    auto r2 = Make("r2");
    int depth = 0;
    r1->Listen(E_PING, [&] {
        // Only the first call sends again. The nested send reaches r1 and r2, then r2 is
        // unsubscribed, so the outer send must not call it when it carries on. That gives r1, r1,
        // r2.
        if (depth++ == 0)
        {
            sender->SendEvent(E_PING);
            r2->UnsubscribeFromEvent(E_PING);
        }
    });
    r2->Listen(E_PING);
    sender->SendEvent(E_PING);
    EXPECT_EQ(log_, Log({"r1", "r1", "r2"}));
    log_.clear();
    sender->SendEvent(E_PING);
    EXPECT_EQ(log_, Log({"r1"}));
}

TEST_F(EventsTest, TypeInformationAndSubsystems)
{
    ProbeChild child(context_, "child", log_);
    EXPECT_EQ(child.GetTypeName(), "ProbeChild");
    EXPECT_EQ(child.GetType(), StringHash("ProbeChild"));
    // Type information forms a chain from class to base, and the checks below follow it upwards
    // only.
    EXPECT_EQ(child.GetTypeInfo()->GetBaseTypeInfo(), Probe::GetTypeInfoStatic());
    EXPECT_TRUE(child.IsInstanceOf<Probe>());
    EXPECT_TRUE(child.IsInstanceOf(Object::GetTypeStatic()));
    EXPECT_FALSE(Probe::GetTypeInfoStatic()->IsTypeOf<ProbeChild>());

    Time* time = context_->RegisterSubsystem<Time>();
    EXPECT_EQ(child.GetSubsystem<Time>(), time);
    EXPECT_EQ(context_->GetTypeName(Time::GetTypeStatic()), "Time");
    context_->RemoveSubsystem<Time>();
    EXPECT_EQ(child.GetSubsystem<Time>(), nullptr);

    // A factory is needed before objects can be created by type; an unregistered type gives null.
    context_->RegisterFactory<Time>();
    SharedPtr<Time> created = context_->CreateObject<Time>();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->GetContext(), context_.Get());
    EXPECT_FALSE(context_->CreateObject(StringHash("Unknown")));
}

TEST_F(EventsTest, TimeSendsBeginAndEndFrame)
{
    Time* time = context_->RegisterSubsystem<Time>();
    auto receiver = Make("r");
    int frame = 0;
    float step = 0.0f;
    receiver->SubscribeToEvent(E_BEGINFRAME, [&](StringHash, VariantMap& data) {
        frame = data[BeginFrame::P_FRAMENUMBER].GetInt();
        step = data[BeginFrame::P_TIMESTEP].GetFloat();
    });
    // Only this handler writes to the log, so its single entry stands for EndFrame.
    receiver->Listen(E_ENDFRAME);
    time->BeginFrame(0.25f);
    time->EndFrame();
    EXPECT_EQ(frame, 1);
    EXPECT_FLOAT_EQ(step, 0.25f);
    EXPECT_EQ(time->GetFrameNumber(), 1u);
    EXPECT_EQ(log_, Log({"r"}));
}

TEST_F(EventsTest, ObjectsOutlivingTheContext)
{
    auto sender = Make("sender");
    auto receiver = Make("r");
    receiver->Listen(E_PING, {}, sender.get());
    // Probes do not keep the context alive. From here their context reads as null and a send
    // reaches nobody, and their destructors still run after it is gone.
    context_.Reset();
    EXPECT_EQ(receiver->GetContext(), nullptr);
    sender->SendEvent(E_PING);
    EXPECT_TRUE(log_.empty());
}

}
