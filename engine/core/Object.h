#pragma once

#include "engine/core/Ptr.h"
#include "engine/core/StringHash.h"
#include "engine/core/Variant.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace Urho3D
{

class Context;
class EventHandler;

/// Engine type information: a type's hash, its name and its base type.
class TypeInfo
{
public:
    TypeInfo(const char* typeName, const TypeInfo* baseTypeInfo);

    bool IsTypeOf(StringHash type) const;
    bool IsTypeOf(const TypeInfo* typeInfo) const;
    template <class T> bool IsTypeOf() const { return IsTypeOf(T::GetTypeInfoStatic()); }

    StringHash GetType() const { return type_; }
    const String& GetTypeName() const { return typeName_; }
    const TypeInfo* GetBaseTypeInfo() const { return baseTypeInfo_; }

private:
    StringHash type_;
    String typeName_;
    const TypeInfo* baseTypeInfo_;
};

#define URHO3D_OBJECT(typeName, baseTypeName) \
public: \
    using ClassName = typeName; \
    using BaseClassName = baseTypeName; \
    Urho3D::StringHash GetType() const override { return GetTypeInfoStatic()->GetType(); } \
    const Urho3D::String& GetTypeName() const override { return GetTypeInfoStatic()->GetTypeName(); } \
    const Urho3D::TypeInfo* GetTypeInfo() const override { return GetTypeInfoStatic(); } \
    static Urho3D::StringHash GetTypeStatic() { return GetTypeInfoStatic()->GetType(); } \
    static const Urho3D::String& GetTypeNameStatic() { return GetTypeInfoStatic()->GetTypeName(); } \
    static const Urho3D::TypeInfo* GetTypeInfoStatic() \
    { \
        static const Urho3D::TypeInfo typeInfoStatic(#typeName, BaseClassName::GetTypeInfoStatic()); \
        return &typeInfoStatic; \
    }

/// Base of engine objects: type information, access to the context and its subsystems, and events.
class Object : public RefCounted
{
    friend class Context;

public:
    explicit Object(Context* context);
    ~Object() override;

    virtual StringHash GetType() const { return GetTypeStatic(); }
    virtual const String& GetTypeName() const { return GetTypeNameStatic(); }
    virtual const TypeInfo* GetTypeInfo() const { return GetTypeInfoStatic(); }
    static StringHash GetTypeStatic() { return GetTypeInfoStatic()->GetType(); }
    static const String& GetTypeNameStatic() { return GetTypeInfoStatic()->GetTypeName(); }
    static const TypeInfo* GetTypeInfoStatic();

    bool IsInstanceOf(StringHash type) const { return GetTypeInfo()->IsTypeOf(type); }
    bool IsInstanceOf(const TypeInfo* typeInfo) const { return GetTypeInfo()->IsTypeOf(typeInfo); }
    template <class T> bool IsInstanceOf() const { return IsInstanceOf(T::GetTypeInfoStatic()); }

    /// Calls this object's handler for the event: the one for this sender, else the global one.
    virtual void OnEvent(Object* sender, StringHash eventType, VariantMap& eventData);

    /// Subscribes to an event from any sender. Takes ownership of the handler; replaces an earlier
    /// global handler for the same event.
    void SubscribeToEvent(StringHash eventType, EventHandler* handler);
    /// Subscribes to an event from one sender only.
    void SubscribeToEvent(Object* sender, StringHash eventType, EventHandler* handler);
    void SubscribeToEvent(StringHash eventType, const std::function<void(StringHash, VariantMap&)>& function,
        void* userData = nullptr);
    void SubscribeToEvent(Object* sender, StringHash eventType,
        const std::function<void(StringHash, VariantMap&)>& function, void* userData = nullptr);
    /// Removes every handler of the event type, global and per sender.
    void UnsubscribeFromEvent(StringHash eventType);
    void UnsubscribeFromEvent(Object* sender, StringHash eventType);
    void UnsubscribeFromEvents(Object* sender);
    void UnsubscribeFromAllEvents();

    void SendEvent(StringHash eventType);
    void SendEvent(StringHash eventType, VariantMap& eventData);
    /// Reusable, cleared event data map for the current nesting level of event sending.
    VariantMap& GetEventDataMap() const;

    Context* GetContext() const;
    Object* GetSubsystem(StringHash type) const;
    template <class T> T* GetSubsystem() const { return static_cast<T*>(GetSubsystem(T::GetTypeStatic())); }

    /// The object sending the event currently being handled, or null.
    Object* GetEventSender() const;
    /// The handler currently being called, or null.
    EventHandler* GetEventHandler() const;
    bool HasSubscribedToEvent(StringHash eventType) const;
    bool HasSubscribedToEvent(Object* sender, StringHash eventType) const;
    bool HasEventHandlers() const { return !eventHandlers_.empty(); }

protected:
    WeakPtr<Context> context_;

private:
    struct HandlerKey
    {
        Object* sender_;
        StringHash eventType_;
        bool operator==(const HandlerKey& rhs) const { return sender_ == rhs.sender_ && eventType_ == rhs.eventType_; }
    };
    struct HandlerKeyHash
    {
        size_t operator()(const HandlerKey& key) const noexcept
        {
            return std::hash<const void*>()(key.sender_) ^ (static_cast<size_t>(key.eventType_.Value()) * 0x9e3779b97f4a7c15ull);
        }
    };

    void AddHandler(Object* sender, StringHash eventType, EventHandler* handler);
    /// Drops the handlers for a sender that is being destroyed; the context forgets the sender itself.
    void RemoveEventSender(Object* sender);

    // Handlers are shared so that one being called survives being unsubscribed or replaced by itself.
    std::unordered_map<HandlerKey, std::shared_ptr<EventHandler>, HandlerKeyHash> eventHandlers_;
};

/// A subscribed event handler: the receiver and the function to call.
class EventHandler
{
public:
    explicit EventHandler(Object* receiver, void* userData = nullptr) : receiver_(receiver), userData_(userData) {}
    virtual ~EventHandler() = default;
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    virtual void Invoke(VariantMap& eventData) = 0;

    void SetSenderAndEventType(Object* sender, StringHash eventType)
    {
        sender_ = sender;
        eventType_ = eventType;
    }
    void SetReceiver(Object* receiver) { receiver_ = receiver; }
    Object* GetReceiver() const { return receiver_; }
    Object* GetSender() const { return sender_; }
    const StringHash& GetEventType() const { return eventType_; }
    void* GetUserData() const { return userData_; }

protected:
    Object* receiver_;
    Object* sender_ = nullptr;
    StringHash eventType_;
    void* userData_;
};

/// Handler calling a member function `void (StringHash eventType, VariantMap& eventData)`.
template <class T> class EventHandlerImpl : public EventHandler
{
public:
    using HandlerFunctionPtr = void (T::*)(StringHash, VariantMap&);

    EventHandlerImpl(T* receiver, HandlerFunctionPtr function, void* userData = nullptr)
        : EventHandler(receiver, userData), function_(function)
    {
    }

    void Invoke(VariantMap& eventData) override
    {
        T* receiver = static_cast<T*>(receiver_);
        (receiver->*function_)(eventType_, eventData);
    }

private:
    HandlerFunctionPtr function_;
};

/// Handler calling a std::function.
class EventHandler11Impl : public EventHandler
{
public:
    explicit EventHandler11Impl(std::function<void(StringHash, VariantMap&)> function, void* userData = nullptr)
        : EventHandler(nullptr, userData), function_(std::move(function))
    {
    }

    void Invoke(VariantMap& eventData) override { function_(eventType_, eventData); }

private:
    std::function<void(StringHash, VariantMap&)> function_;
};

#define URHO3D_HANDLER(className, function) (new Urho3D::EventHandlerImpl<className>(this, &className::function))
#define URHO3D_HANDLER_USERDATA(className, function, userData) \
    (new Urho3D::EventHandlerImpl<className>(this, &className::function, userData))

#define URHO3D_EVENT(eventID, eventName) \
    static const Urho3D::StringHash eventID(#eventName); \
    namespace eventName
#define URHO3D_PARAM(paramID, paramName) static const Urho3D::StringHash paramID(#paramName)

}
