/*
 * Provides strong and weak smart pointers over the counts that a RefCounted object carries with
 * it. SharedPtr raises and lowers refs_ through the object, which deletes itself when the count
 * returns to 0. WeakPtr holds the address together with the RefCount block, raises only weakRefs_,
 * and checks refs_ before it hands the address out. Lock turns a weak pointer into a strong one;
 * if the object had no strong owner yet, that new pointer becomes its owner and deletes it on
 * release. The counts are plain integers, so pointers to one object must not be copied or dropped
 * concurrently from several threads.
 */
#pragma once

#include "engine/core/RefCounted.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace Urho3D
{

/// Intrusive strong pointer to a RefCounted object.
template <class T> class SharedPtr
{
public:
    SharedPtr() noexcept = default;
    SharedPtr(std::nullptr_t) noexcept {}
    SharedPtr(const SharedPtr& rhs) noexcept : ptr_(rhs.ptr_) { AddRef(); }
    // Takes over the reference the source held, so the count does not change.
    SharedPtr(SharedPtr&& rhs) noexcept : ptr_(rhs.ptr_) { rhs.ptr_ = nullptr; }
    template <class U> SharedPtr(const SharedPtr<U>& rhs) noexcept : ptr_(rhs.Get()) { AddRef(); }
    // The count lives in the object, so several SharedPtrs made separately from one raw pointer
    // still share it. Explicit, because a temporary made from an object with count 0 would delete
    // it when it goes.
    explicit SharedPtr(T* ptr) noexcept : ptr_(ptr) { AddRef(); }
    ~SharedPtr() { ReleaseRef(); }

    SharedPtr& operator=(const SharedPtr& rhs)
    {
        // The new reference is taken before the old one is dropped. This keeps the object alive on
        // self-assignment, and also when the old object was the one holding the last reference to
        // the new one. The other assignments follow the same pattern.
        SharedPtr copy(rhs);
        Swap(copy);
        return *this;
    }
    SharedPtr& operator=(SharedPtr&& rhs) noexcept
    {
        SharedPtr moved(std::move(rhs));
        Swap(moved);
        return *this;
    }
    template <class U> SharedPtr& operator=(const SharedPtr<U>& rhs)
    {
        SharedPtr copy(rhs);
        Swap(copy);
        return *this;
    }
    SharedPtr& operator=(T* ptr)
    {
        SharedPtr copy(ptr);
        Swap(copy);
        return *this;
    }

    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    operator T*() const { return ptr_; }

    T* Get() const { return ptr_; }
    bool Null() const { return ptr_ == nullptr; }
    bool NotNull() const { return ptr_ != nullptr; }
    void Reset() { ReleaseRef(); }
    /// Gives up ownership without deleting; the caller takes the reference over.
    T* Detach()
    {
        T* ptr = ptr_;
        if (ptr_)
        {
            RefCount* rc = static_cast<RefCounted*>(ptr_)->RefCountPtr();
            // Lowered directly instead of through ReleaseRef, which would delete the object at 0.
            // A sole owner thus returns a live object with count 0, which weak pointers still see
            // as present.
            --rc->refs_;
            ptr_ = nullptr;
        }
        return ptr;
    }
    int Refs() const { return ptr_ ? static_cast<const RefCounted*>(ptr_)->Refs() : 0; }
    int WeakRefs() const { return ptr_ ? static_cast<const RefCounted*>(ptr_)->WeakRefs() : 0; }
    void Swap(SharedPtr& rhs) noexcept { std::swap(ptr_, rhs.ptr_); }

    template <class U> bool operator==(const SharedPtr<U>& rhs) const { return ptr_ == rhs.Get(); }
    template <class U> bool operator!=(const SharedPtr<U>& rhs) const { return ptr_ != rhs.Get(); }
    template <class U> bool operator<(const SharedPtr<U>& rhs) const { return ptr_ < rhs.Get(); }
    bool operator==(T* rhs) const { return ptr_ == rhs; }
    bool operator!=(T* rhs) const { return ptr_ != rhs; }
    bool operator==(std::nullptr_t) const { return ptr_ == nullptr; }
    bool operator!=(std::nullptr_t) const { return ptr_ != nullptr; }

    template <class U> void StaticCast(const SharedPtr<U>& rhs) { *this = SharedPtr(static_cast<T*>(rhs.Get())); }
    // A failed cast gives null, and the previous object is released all the same.
    template <class U> void DynamicCast(const SharedPtr<U>& rhs) { *this = SharedPtr(dynamic_cast<T*>(rhs.Get())); }

private:
    void AddRef()
    {
        if (ptr_)
            static_cast<RefCounted*>(ptr_)->AddRef();
    }
    void ReleaseRef()
    {
        if (ptr_)
        {
            // Cleared before the release, because the release may run a destructor that reaches
            // back to this very pointer; it then finds null rather than an object being destroyed.
            T* ptr = ptr_;
            ptr_ = nullptr;
            static_cast<RefCounted*>(ptr)->ReleaseRef();
        }
    }

    T* ptr_ = nullptr;
};

/// Pointer that does not keep its object alive and reads as null once the object is deleted,
/// however it was deleted.
// A weak pointer keeps the address of an object that may already be deleted and only hands it out
// after checking the shared count, which GCC 12 cannot see through and reports as a use after free.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
template <class T> class WeakPtr
{
public:
    WeakPtr() noexcept = default;
    WeakPtr(std::nullptr_t) noexcept {}
    WeakPtr(const WeakPtr& rhs) noexcept : ptr_(rhs.ptr_), refCount_(rhs.refCount_) { AddRef(); }
    WeakPtr(WeakPtr&& rhs) noexcept : ptr_(rhs.ptr_), refCount_(rhs.refCount_)
    {
        // The weak count moves along with the pointer, so the source must forget it or its
        // destructor would lower it a second time.
        rhs.ptr_ = nullptr;
        rhs.refCount_ = nullptr;
    }
    template <class U> WeakPtr(const WeakPtr<U>& rhs) noexcept : ptr_(rhs.ptr_), refCount_(rhs.refCount_) { AddRef(); }
    template <class U> WeakPtr(const SharedPtr<U>& rhs) noexcept : WeakPtr(rhs.Get()) {}
    // Fetches the count block while the object is certain to exist, so ptr must be null or point
    // to a live object.
    explicit WeakPtr(T* ptr) noexcept
        : ptr_(ptr), refCount_(ptr ? static_cast<RefCounted*>(ptr)->RefCountPtr() : nullptr)
    {
        AddRef();
    }
    ~WeakPtr() { ReleaseRef(); }

    WeakPtr& operator=(const WeakPtr& rhs)
    {
        WeakPtr copy(rhs);
        Swap(copy);
        return *this;
    }
    WeakPtr& operator=(WeakPtr&& rhs) noexcept
    {
        WeakPtr moved(std::move(rhs));
        Swap(moved);
        return *this;
    }
    template <class U> WeakPtr& operator=(const WeakPtr<U>& rhs)
    {
        WeakPtr copy(rhs);
        Swap(copy);
        return *this;
    }
    template <class U> WeakPtr& operator=(const SharedPtr<U>& rhs)
    {
        WeakPtr copy(rhs);
        Swap(copy);
        return *this;
    }
    WeakPtr& operator=(T* ptr)
    {
        WeakPtr copy(ptr);
        Swap(copy);
        return *this;
    }

    /// Strong pointer to the object, or null if it is gone.
    SharedPtr<T> Lock() const { return Expired() ? SharedPtr<T>() : SharedPtr<T>(ptr_); }
    T* Get() const { return Expired() ? nullptr : ptr_; }
    // Yields null after expiry, so test the pointer or hold the result of Lock before using a
    // member.
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    // Tells whether a target was ever set, not whether it still lives: a pointer to a deleted
    // object is neither Null nor usable. Use Expired or the bool conversion for that.
    bool Null() const { return refCount_ == nullptr; }
    bool NotNull() const { return refCount_ != nullptr; }
    // The test is below 0, not equal to 0, because an object held as a member or by
    // std::unique_ptr lives with a count of 0. The destructor of RefCounted writes -1.
    bool Expired() const { return refCount_ == nullptr || refCount_->refs_ < 0; }
    void Reset() { ReleaseRef(); }
    int Refs() const { return Expired() ? 0 : refCount_->refs_; }
    int WeakRefs() const { return refCount_ ? refCount_->weakRefs_ : 0; }
    RefCount* RefCountPtr() const { return refCount_; }
    void Swap(WeakPtr& rhs) noexcept
    {
        std::swap(ptr_, rhs.ptr_);
        std::swap(refCount_, rhs.refCount_);
    }

    // Comparing the count block as well tells an expired pointer from one to a new object that was
    // allocated at the same address.
    template <class U> bool operator==(const WeakPtr<U>& rhs) const { return ptr_ == rhs.ptr_ && refCount_ == rhs.refCount_; }
    template <class U> bool operator!=(const WeakPtr<U>& rhs) const { return !(*this == rhs); }
    template <class U> bool operator<(const WeakPtr<U>& rhs) const { return ptr_ < rhs.ptr_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator!=(std::nullptr_t) const { return Get() != nullptr; }

    // Casts go through Get, so an expired source gives an empty pointer without touching the dead
    // object.
    template <class U> void StaticCast(const WeakPtr<U>& rhs) { *this = WeakPtr(static_cast<T*>(rhs.Get())); }
    template <class U> void DynamicCast(const WeakPtr<U>& rhs) { *this = WeakPtr(dynamic_cast<T*>(rhs.Get())); }

private:
    template <class U> friend class WeakPtr;

    void AddRef()
    {
        if (refCount_)
            ++refCount_->weakRefs_;
    }
    void ReleaseRef()
    {
        // Saved and cleared first, so that Reset can be called repeatedly and the destructor after
        // it does nothing.
        RefCount* count = refCount_;
        ptr_ = nullptr;
        refCount_ = nullptr;
        // The object frees its count on destruction only if no weak pointer held it; otherwise
        // the last weak pointer does.
        if (count && --count->weakRefs_ == 0 && count->refs_ < 0)
            delete count;
    }

    T* ptr_ = nullptr;
    // Kept beside the address because the object's own pointer to the block cannot be read once
    // the object is gone.
    RefCount* refCount_ = nullptr;
};
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

template <class T, class U> SharedPtr<T> StaticCast(const SharedPtr<U>& ptr)
{
    return SharedPtr<T>(static_cast<T*>(ptr.Get()));
}

template <class T, class U> SharedPtr<T> DynamicCast(const SharedPtr<U>& ptr)
{
    return SharedPtr<T>(dynamic_cast<T*>(ptr.Get()));
}

template <class T, class U> WeakPtr<T> StaticCast(const WeakPtr<U>& ptr)
{
    return WeakPtr<T>(static_cast<T*>(ptr.Get()));
}

template <class T, class U> WeakPtr<T> DynamicCast(const WeakPtr<U>& ptr)
{
    return WeakPtr<T>(dynamic_cast<T*>(ptr.Get()));
}

template <class T, class... Args> SharedPtr<T> MakeShared(Args&&... args)
{
    // The new object starts with a count of 0 and the SharedPtr raises it to 1.
    return SharedPtr<T>(new T(std::forward<Args>(args)...));
}

}

namespace std
{
template <class T> struct hash<Urho3D::SharedPtr<T>>
{
    size_t operator()(const Urho3D::SharedPtr<T>& p) const noexcept { return std::hash<T*>()(p.Get()); }
};
template <class T> struct hash<Urho3D::WeakPtr<T>>
{
    // Hashes the block rather than Get(), so a key keeps its hash when its object dies. Equal weak
    // pointers share a block and therefore hash alike.
    size_t operator()(const Urho3D::WeakPtr<T>& p) const noexcept { return std::hash<Urho3D::RefCount*>()(p.RefCountPtr()); }
};
}
