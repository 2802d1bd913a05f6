#pragma once

#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Urho3D
{

/// Receivers of one event (globally or from one sender). Entries removed while the event is being sent
/// are nulled and compacted once the outermost send of this group ends, so that indices stay valid.
class EventReceiverGroup : public RefCounted
{
public:
    void BeginSendEvent() { ++inSend_; }
    void EndSendEvent();
    void Add(Object* object);
    void Remove(Object* object);

    std::vector<Object*> receivers_;

private:
    int inSend_ = 0;
    bool dirty_ = false;
};

/// Holds the subsystems, the object factories and the event receiver registries.
class Context : public RefCounted
{
    friend class Object;

public:
    using FactoryFunction = std::function<SharedPtr<Object>(Context*)>;

    Context();
    ~Context() override;

    /// Registers under the object's type; replaces an earlier subsystem of that type.
    void RegisterSubsystem(Object* subsystem);
    template <class T> T* RegisterSubsystem()
    {
        T* subsystem = new T(this);
        RegisterSubsystem(subsystem);
        return subsystem;
    }
    void RemoveSubsystem(StringHash objectType);
    template <class T> void RemoveSubsystem() { RemoveSubsystem(T::GetTypeStatic()); }
    Object* GetSubsystem(StringHash type) const;
    template <class T> T* GetSubsystem() const { return static_cast<T*>(GetSubsystem(T::GetTypeStatic())); }
    const std::unordered_map<StringHash, SharedPtr<Object>>& GetSubsystems() const { return subsystems_; }

    void RegisterFactory(StringHash type, const String& typeName, FactoryFunction factory);
    template <class T> void RegisterFactory()
    {
        RegisterFactory(T::GetTypeStatic(), T::GetTypeNameStatic(),
            [](Context* context) { return SharedPtr<Object>(new T(context)); });
    }
    /// Null when no factory is registered for the type.
    SharedPtr<Object> CreateObject(StringHash objectType);
    template <class T> SharedPtr<T> CreateObject() { return StaticCast<T>(CreateObject(T::GetTypeStatic())); }
    /// Name of a registered factory or subsystem type; empty when unknown.
    const String& GetTypeName(StringHash objectType) const;

    VariantMap& GetEventDataMap();
    Object* GetEventSender() const { return eventSenders_.empty() ? nullptr : eventSenders_.back(); }
    EventHandler* GetEventHandler() const { return eventHandler_; }

    EventReceiverGroup* GetEventReceivers(StringHash eventType) const;
    EventReceiverGroup* GetEventReceivers(Object* sender, StringHash eventType) const;

private:
    void AddEventReceiver(Object* receiver, StringHash eventType);
    void AddEventReceiver(Object* receiver, Object* sender, StringHash eventType);
    void RemoveEventReceiver(Object* receiver, StringHash eventType);
    void RemoveEventReceiver(Object* receiver, Object* sender, StringHash eventType);
    /// Forgets a sender being destroyed and drops its receivers' handlers for it.
    void RemoveEventSender(Object* sender);
    void BeginSendEvent(Object* sender) { eventSenders_.push_back(sender); }
    void EndSendEvent() { eventSenders_.pop_back(); }
    void SetEventHandler(EventHandler* handler) { eventHandler_ = handler; }

    std::unordered_map<StringHash, SharedPtr<Object>> subsystems_;
    std::vector<StringHash> subsystemOrder_;
    std::unordered_map<StringHash, FactoryFunction> factories_;
    std::unordered_map<StringHash, String> typeNames_;
    std::unordered_map<StringHash, SharedPtr<EventReceiverGroup>> eventReceivers_;
    std::unordered_map<Object*, std::unordered_map<StringHash, SharedPtr<EventReceiverGroup>>> specificEventReceivers_;
    std::vector<Object*> eventSenders_;
    std::vector<std::unique_ptr<VariantMap>> eventDataMaps_;
    EventHandler* eventHandler_ = nullptr;
};

}
