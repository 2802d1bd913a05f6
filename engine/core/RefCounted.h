#pragma once

namespace Urho3D
{

/// Reference counts shared between an object and its weak pointers; outlives the object while weak
/// pointers remain. refs_ < 0 means the object is gone.
struct RefCount
{
    int refs_ = 0;
    int weakRefs_ = 0;
};

/// Base class for intrusively reference-counted objects. Objects may also live outside reference
/// counting (members, std::unique_ptr) and be deleted directly while their count is 0; weak
/// pointers to them expire either way.
class RefCounted
{
public:
    RefCounted();
    virtual ~RefCounted();
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef();
    /// Deletes the object when the last strong reference goes.
    void ReleaseRef();
    int Refs() const { return refCount_->refs_; }
    int WeakRefs() const { return refCount_->weakRefs_; }
    RefCount* RefCountPtr() { return refCount_; }

private:
    RefCount* refCount_;
};

}
