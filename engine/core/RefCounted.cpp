/*
 * Allocates the counts separately, so whichever goes last, the object or its final weak pointer,
 * can free them.
 */
#include "engine/core/RefCounted.h"

namespace Urho3D
{

RefCounted::RefCounted() : refCount_(new RefCount())
{
}

RefCounted::~RefCounted()
{
    refCount_->refs_ = -1;
    if (refCount_->weakRefs_ == 0)
        delete refCount_;
    refCount_ = nullptr;
}

void RefCounted::AddRef()
{
    ++refCount_->refs_;
}

void RefCounted::ReleaseRef()
{
    if (--refCount_->refs_ == 0)
        delete this;
}

}
