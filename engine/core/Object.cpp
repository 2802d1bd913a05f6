/*
 * Gives objects their runtime type checks and carries events between them. A subscription lives in
 * two places: the handler in the receiver's eventHandlers_, keyed by sender and event type, and
 * the receiver's raw pointer in a group of the Context. Subscribing and unsubscribing must change
 * both together. SendEvent walks the sender's own group and then the global one, and OnEvent picks
 * the receiver's handler and invokes it. Handlers may unsubscribe, send further events or delete
 * objects, which decides much of the order of steps here.
 */
#include "engine/core/Object.h"
#include "engine/core/Context.h"

#include <unordered_set>

namespace Urho3D
{

TypeInfo::TypeInfo(const char* typeName, const TypeInfo* baseTypeInfo)
    : type_(typeName), typeName_(typeName), baseTypeInfo_(baseTypeInfo)
{
}

// Walks from this type up through its bases, so a type also counts as itself.
bool TypeInfo::IsTypeOf(StringHash type) const
{
    for (const TypeInfo* current = this; current; current = current->baseTypeInfo_)
    {
        if (current->type_ == type)
            return true;
    }
    return false;
}

// Compares addresses, which works because a class has one static TypeInfo; a null argument matches
// nothing.
bool TypeInfo::IsTypeOf(const TypeInfo* typeInfo) const
{
    if (!typeInfo)
        return false;
    for (const TypeInfo* current = this; current; current = current->baseTypeInfo_)
    {
        if (current == typeInfo)
            return true;
    }
    return false;
}

Object::Object(Context* context) : context_(context)
{
}

Object::~Object()
{
    // Both roles must be undone, as receiver and as sender, or the context would keep raw pointers
    // to a dead object. Without a context there is no registry left to correct.
    if (Context* context = context_.Get())
    {
        UnsubscribeFromAllEvents();
        context->RemoveEventSender(this);
    }
}

const TypeInfo* Object::GetTypeInfoStatic()
{
    // The null base ends the walk in IsTypeOf.
    static const TypeInfo typeInfoStatic("Object", nullptr);
    return &typeInfoStatic;
}

void Object::OnEvent(Object* sender, StringHash eventType, VariantMap& eventData)
{
    Context* context = context_.Get();
    if (!context)
        return;
    // A handler for this sender wins over one for any sender, and just one of them runs.
    auto it = eventHandlers_.find(HandlerKey{sender, eventType});
    if (it == eventHandlers_.end())
        it = eventHandlers_.find(HandlerKey{nullptr, eventType});
    if (it == eventHandlers_.end())
        return;

    // The handler may unsubscribe or delete this object: hold the handler and touch no member afterwards.
    std::shared_ptr<EventHandler> handler = it->second;
    // Events nest, so the outer handler is put back afterwards; otherwise GetEventHandler would
    // return the wrong one for the rest of the outer call.
    EventHandler* previous = context->GetEventHandler();
    context->SetEventHandler(handler.get());
    handler->Invoke(eventData);
    context->SetEventHandler(previous);
}

// A null sender in the key stands for any sender.
void Object::SubscribeToEvent(StringHash eventType, EventHandler* handler)
{
    AddHandler(nullptr, eventType, handler);
}

void Object::SubscribeToEvent(Object* sender, StringHash eventType, EventHandler* handler)
{
    if (!sender)
    {
        // Ownership of the handler passes in with the call, so a rejected one is deleted here.
        // Storing it under a null sender would turn it into a subscription to all senders.
        delete handler;
        return;
    }
    AddHandler(sender, eventType, handler);
}

void Object::SubscribeToEvent(StringHash eventType, const std::function<void(StringHash, VariantMap&)>& function,
    void* userData)
{
    SubscribeToEvent(eventType, new EventHandler11Impl(function, userData));
}

void Object::SubscribeToEvent(Object* sender, StringHash eventType,
    const std::function<void(StringHash, VariantMap&)>& function, void* userData)
{
    SubscribeToEvent(sender, eventType, new EventHandler11Impl(function, userData));
}

// Takes ownership: the handler is either stored or deleted.
void Object::AddHandler(Object* sender, StringHash eventType, EventHandler* handler)
{
    if (!handler)
        return;
    Context* context = context_.Get();
    if (!context)
    {
        delete handler;
        return;
    }
    handler->SetSenderAndEventType(sender, eventType);
    if (!handler->GetReceiver())
        handler->SetReceiver(this);

    // A repeated subscription replaces the handler but adds no second group entry, which would
    // deliver the event twice. A handler replaced while it runs survives, because OnEvent holds a
    // shared pointer to it.
    std::shared_ptr<EventHandler>& slot = eventHandlers_[HandlerKey{sender, eventType}];
    const bool isNew = !slot;
    slot.reset(handler);
    if (!isNew)
        return;
    if (sender)
        context->AddEventReceiver(this, sender, eventType);
    else
        context->AddEventReceiver(this, eventType);
}

// Drops the handlers for this event from any sender as well as those tied to particular senders.
void Object::UnsubscribeFromEvent(StringHash eventType)
{
    Context* context = context_.Get();
    for (auto it = eventHandlers_.begin(); it != eventHandlers_.end();)
    {
        if (it->first.eventType_ != eventType)
        {
            ++it;
            continue;
        }
        // Copied out because the key is gone after the erase.
        Object* sender = it->first.sender_;
        it = eventHandlers_.erase(it);
        if (!context)
            continue;
        if (sender)
            context->RemoveEventReceiver(this, sender, eventType);
        else
            context->RemoveEventReceiver(this, eventType);
    }
}

void Object::UnsubscribeFromEvent(Object* sender, StringHash eventType)
{
    if (!sender)
        return;
    auto it = eventHandlers_.find(HandlerKey{sender, eventType});
    if (it == eventHandlers_.end())
        return;
    eventHandlers_.erase(it);
    if (Context* context = context_.Get())
        context->RemoveEventReceiver(this, sender, eventType);
}

void Object::UnsubscribeFromEvents(Object* sender)
{
    if (!sender)
        return;
    Context* context = context_.Get();
    for (auto it = eventHandlers_.begin(); it != eventHandlers_.end();)
    {
        if (it->first.sender_ != sender)
        {
            ++it;
            continue;
        }
        // Copied before the erase destroys the key it belongs to.
        const StringHash eventType = it->first.eventType_;
        it = eventHandlers_.erase(it);
        if (context)
            context->RemoveEventReceiver(this, sender, eventType);
    }
}

void Object::UnsubscribeFromAllEvents()
{
    Context* context = context_.Get();
    auto handlers = std::move(eventHandlers_);
    // A moved-from map is valid but its content is unspecified, so it is cleared explicitly.
    eventHandlers_.clear();
    if (!context)
        return;
    for (const auto& entry : handlers)
    {
        if (entry.first.sender_)
            context->RemoveEventReceiver(this, entry.first.sender_, entry.first.eventType_);
        else
            context->RemoveEventReceiver(this, entry.first.eventType_);
    }
}

// Called by the context when the sender dies. The sender's groups have already left the registry,
// so only the local handlers go.
void Object::RemoveEventSender(Object* sender)
{
    for (auto it = eventHandlers_.begin(); it != eventHandlers_.end();)
    {
        if (it->first.sender_ == sender)
            it = eventHandlers_.erase(it);
        else
            ++it;
    }
}

void Object::SendEvent(StringHash eventType)
{
    // The map is fetched before the sender is pushed, so a handler that sends in turn gets the map
    // one level deeper and leaves this data intact.
    SendEvent(eventType, GetEventDataMap());
}

void Object::SendEvent(StringHash eventType, VariantMap& eventData)
{
    Context* context = context_.Get();
    if (!context)
        return;

    // A sender owned through shared pointers stays alive until the dispatch ends; one owned outside
    // reference counting can only be watched, and the dispatch stops when it is deleted.
    SharedPtr<Object> keepAlive(Refs() > 0 ? this : nullptr);
    WeakPtr<Object> self(this);

    // Holds the groups for the whole dispatch: if the sender is deleted on the way, the context
    // drops its reference to the specific group while the loop still uses it.
    SharedPtr<EventReceiverGroup> specific(context->GetEventReceivers(this, eventType));
    SharedPtr<EventReceiverGroup> global(context->GetEventReceivers(eventType));
    if (!specific && !global)
        return;

    // Each way out below must pop this entry again, or GetEventSender and the data map level would
    // stay wrong.
    context->BeginSendEvent(this);
    std::unordered_set<Object*> processed;

    if (specific)
    {
        specific->BeginSendEvent();
        // The count is taken once, so receivers added by a handler wait for the next send. Removed
        // ones become null in place, which keeps the indices valid.
        const size_t count = specific->receivers_.size();
        for (size_t i = 0; i < count; ++i)
        {
            Object* receiver = specific->receivers_[i];
            if (!receiver)
                continue;
            // Remembered so that a receiver in both groups gets the event once; the set is needed
            // only if a global pass follows.
            if (global)
                processed.insert(receiver);
            receiver->OnEvent(this, eventType, eventData);
            // The sender is gone, so the global receivers are skipped, but both sends are still
            // closed.
            if (self.Expired())
            {
                specific->EndSendEvent();
                context->EndSendEvent();
                return;
            }
        }
        specific->EndSendEvent();
    }

    if (global)
    {
        global->BeginSendEvent();
        const size_t count = global->receivers_.size();
        for (size_t i = 0; i < count; ++i)
        {
            Object* receiver = global->receivers_[i];
            if (!receiver || (!processed.empty() && processed.count(receiver)))
                continue;
            receiver->OnEvent(this, eventType, eventData);
            if (self.Expired())
                break;
        }
        global->EndSendEvent();
    }

    context->EndSendEvent();
}

VariantMap& Object::GetEventDataMap() const
{
    if (Context* context = context_.Get())
        return context->GetEventDataMap();
    // Lets callers fill in data even without a context, where SendEvent returns without delivering
    // it. Being thread_local, it is not shared between threads, and the next call on the same
    // thread clears it.
    static thread_local VariantMap orphanMap;
    orphanMap.clear();
    return orphanMap;
}

Context* Object::GetContext() const
{
    return context_.Get();
}

Object* Object::GetSubsystem(StringHash type) const
{
    Context* context = context_.Get();
    return context ? context->GetSubsystem(type) : nullptr;
}

Object* Object::GetEventSender() const
{
    Context* context = context_.Get();
    return context ? context->GetEventSender() : nullptr;
}

EventHandler* Object::GetEventHandler() const
{
    Context* context = context_.Get();
    return context ? context->GetEventHandler() : nullptr;
}

// True for a subscription to any sender as well as one to a particular sender.
bool Object::HasSubscribedToEvent(StringHash eventType) const
{
    for (const auto& entry : eventHandlers_)
    {
        if (entry.first.eventType_ == eventType)
            return true;
    }
    return false;
}

bool Object::HasSubscribedToEvent(Object* sender, StringHash eventType) const
{
    // A null sender gives false, although subscriptions to any sender are stored under a null key.
    return sender && eventHandlers_.count(HandlerKey{sender, eventType}) != 0;
}

}
