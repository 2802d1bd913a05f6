/*
 * Keeps the registries objects share: subsystems, factories, type names and event receivers.
 * Receiver groups hold raw pointers, so Object must remove itself from them before it dies. A send
 * is bracketed twice, on the group to keep its indices stable and on the context to record the
 * sender, and the depth of that sender stack also selects the event data map.
 */
#include "engine/core/Context.h"

#include <algorithm>

namespace Urho3D
{

// Compacts only when the count is back at zero: a nested send of the same event may end while an
// outer loop still walks the vector by index.
void EventReceiverGroup::EndSendEvent()
{
    if (--inSend_ == 0 && dirty_)
    {
        receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), nullptr), receivers_.end());
        dirty_ = false;
    }
}

void EventReceiverGroup::Add(Object* object)
{
    if (object)
        receivers_.push_back(object);
}

void EventReceiverGroup::Remove(Object* object)
{
    auto it = std::find(receivers_.begin(), receivers_.end(), object);
    if (it == receivers_.end())
        return;
    // Erasing now would shift later receivers down, and the running loop would skip one.
    if (inSend_ > 0)
    {
        *it = nullptr;
        dirty_ = true;
    }
    else
        receivers_.erase(it);
}

Context::Context() = default;

Context::~Context()
{
    // Later subsystems may use earlier ones while they shut down, so they go in reverse order and
    // each stays reachable until its own turn.
    while (!subsystemOrder_.empty())
    {
        const StringHash type = subsystemOrder_.back();
        subsystemOrder_.pop_back();
        auto it = subsystems_.find(type);
        if (it == subsystems_.end())
            continue;
        // The pointer leaves the map before the object is released, so the subsystem's destructor
        // can change the registry without upsetting an iterator in use here.
        SharedPtr<Object> subsystem = std::move(it->second);
        subsystems_.erase(it);
        subsystem.Reset();
    }
    // Releases whatever the order list did not name, fetching begin() anew on each pass because a
    // destructor may alter the map.
    while (!subsystems_.empty())
    {
        SharedPtr<Object> subsystem = std::move(subsystems_.begin()->second);
        subsystems_.erase(subsystems_.begin());
        subsystem.Reset();
    }
}

void Context::RegisterSubsystem(Object* subsystem)
{
    if (!subsystem)
        return;
    // Holds a reference from the start, so a newly created object is owned before anything else
    // happens to it.
    SharedPtr<Object> holder(subsystem);
    const StringHash type = subsystem->GetType();
    typeNames_[type] = subsystem->GetTypeName();
    auto it = subsystems_.find(type);
    if (it != subsystems_.end())
    {
        if (it->second == subsystem)
            return;
        // The old subsystem is released at the end of this block, when lookups already return the
        // new one. The type keeps its place in subsystemOrder_, so a replacement does not change
        // the shutdown order.
        SharedPtr<Object> previous = std::move(it->second);
        it->second = holder;
        return;
    }
    subsystems_[type] = holder;
    subsystemOrder_.push_back(type);
}

void Context::RemoveSubsystem(StringHash objectType)
{
    auto it = subsystems_.find(objectType);
    if (it == subsystems_.end())
        return;
    // Keeps the subsystem alive until the function returns, by which time both the map and the
    // order list have forgotten it.
    SharedPtr<Object> subsystem = std::move(it->second);
    subsystems_.erase(it);
    subsystemOrder_.erase(std::remove(subsystemOrder_.begin(), subsystemOrder_.end(), objectType), subsystemOrder_.end());
}

Object* Context::GetSubsystem(StringHash type) const
{
    auto it = subsystems_.find(type);
    return it != subsystems_.end() ? it->second.Get() : nullptr;
}

void Context::RegisterFactory(StringHash type, const String& typeName, FactoryFunction factory)
{
    // Registering a type again replaces its factory.
    factories_[type] = std::move(factory);
    typeNames_[type] = typeName;
}

SharedPtr<Object> Context::CreateObject(StringHash objectType)
{
    auto it = factories_.find(objectType);
    return it != factories_.end() ? it->second(this) : SharedPtr<Object>();
}

const String& Context::GetTypeName(StringHash objectType) const
{
    auto it = typeNames_.find(objectType);
    return it != typeNames_.end() ? it->second : String::EMPTY;
}

// The map is reused: the next call at the same depth clears it, so a reference must not be kept
// for later. Outside a send the level is 0, inside one handler 1. Holding the maps by unique_ptr
// keeps their addresses fixed when the vector grows, so an outer handler's reference stays valid.
VariantMap& Context::GetEventDataMap()
{
    // One map per nesting level, so that a handler sending an event does not clear its own data.
    const size_t level = eventSenders_.size();
    while (eventDataMaps_.size() <= level)
        eventDataMaps_.push_back(std::make_unique<VariantMap>());
    VariantMap& map = *eventDataMaps_[level];
    map.clear();
    return map;
}

EventReceiverGroup* Context::GetEventReceivers(StringHash eventType) const
{
    auto it = eventReceivers_.find(eventType);
    return it != eventReceivers_.end() ? it->second.Get() : nullptr;
}

// Looks up with find, since operator[] would create an empty entry for each sender that merely
// sends.
EventReceiverGroup* Context::GetEventReceivers(Object* sender, StringHash eventType) const
{
    auto senderIt = specificEventReceivers_.find(sender);
    if (senderIt == specificEventReceivers_.end())
        return nullptr;
    auto it = senderIt->second.find(eventType);
    return it != senderIt->second.end() ? it->second.Get() : nullptr;
}

void Context::AddEventReceiver(Object* receiver, StringHash eventType)
{
    SharedPtr<EventReceiverGroup>& group = eventReceivers_[eventType];
    if (!group)
        group = MakeShared<EventReceiverGroup>();
    // Add does not check for duplicates; Object::AddHandler calls this only for a subscription it
    // did not have before.
    group->Add(receiver);
}

void Context::AddEventReceiver(Object* receiver, Object* sender, StringHash eventType)
{
    SharedPtr<EventReceiverGroup>& group = specificEventReceivers_[sender][eventType];
    if (!group)
        group = MakeShared<EventReceiverGroup>();
    group->Add(receiver);
}

// An emptied group stays in the map and serves the next subscriber.
void Context::RemoveEventReceiver(Object* receiver, StringHash eventType)
{
    if (EventReceiverGroup* group = GetEventReceivers(eventType))
        group->Remove(receiver);
}

void Context::RemoveEventReceiver(Object* receiver, Object* sender, StringHash eventType)
{
    if (EventReceiverGroup* group = GetEventReceivers(sender, eventType))
        group->Remove(receiver);
}

void Context::RemoveEventSender(Object* sender)
{
    auto it = specificEventReceivers_.find(sender);
    if (it == specificEventReceivers_.end())
        return;
    // The groups are taken out first, so the registry no longer knows the sender while its
    // receivers drop their handlers.
    auto groups = std::move(it->second);
    specificEventReceivers_.erase(it);
    for (auto& entry : groups)
    {
        for (Object* receiver : entry.second->receivers_)
        {
            // Entries are null where a receiver left during a send that is still running, as when
            // a handler deletes the sender.
            if (receiver)
                receiver->RemoveEventSender(sender);
        }
    }
}

}
