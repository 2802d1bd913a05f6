/*
 * Checks when weak pointers expire, and how shared pointers count, move and cast. The test objects
 * add one to an int of the running test when they are destroyed, so a test can see both that an
 * object is gone and how often its destructor ran. Expiry is tried along two paths: dropping the
 * last shared reference, and plain deletion of an object that was never shared.
 */
#include "engine/core/Object.h"
#include "engine/core/Ptr.h"

#include <gtest/gtest.h>

#include <memory>

// These tests read weak pointers right after deleting their objects on purpose; GCC 12 flags the
// pointer value flowing on after the delete even though the weak pointer never dereferences it.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

using namespace Urho3D;

namespace
{

struct Counted : RefCounted
{
    // Keeps a reference to the caller's int, which must outlive the object because the destructor
    // still writes to it.
    explicit Counted(int& destroyed) : destroyed_(destroyed) {}
    ~Counted() override { ++destroyed_; }
    int& destroyed_;
};

struct Derived : Counted
{
    using Counted::Counted;
};

TEST(WeakPtrTest, ExpiresWhenLastSharedReferenceGoes)
{
    int destroyed = 0;
    SharedPtr<Counted> first = MakeShared<Counted>(destroyed);
    SharedPtr<Counted> second = first;
    WeakPtr<Counted> weak(first);
    EXPECT_EQ(first.Refs(), 2);
    EXPECT_EQ(weak.WeakRefs(), 1);

    first.Reset();
    EXPECT_EQ(weak.Get(), second.Get());
    EXPECT_EQ(weak.Lock(), second);

    second.Reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(weak.Expired());
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(weak.Lock());
    // NotNull() looks at the stored pointer, not at expiry, so it stays true here while Get()
    // already returns null.
    EXPECT_TRUE(weak.NotNull());
}

TEST(WeakPtrTest, ExpiresWhenDeletedOutsideReferenceCounting)
{
    int destroyed = 0;
    auto owned = std::make_unique<Derived>(destroyed);
    // No shared reference is ever taken, so the expiry cannot come from a count reaching zero.
    WeakPtr<Derived> weak(owned.get());
    WeakPtr<Counted> base(weak);
    WeakPtr<Counted> copy;
    copy = base;
    owned.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(base.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);

    // A member object, destroyed with its owner.
    WeakPtr<Counted> member;
    {
        struct Owner
        {
            explicit Owner(int& d) : counted_(d) {}
            Counted counted_;
        } owner(destroyed);
        member = &owner.counted_;
        EXPECT_NE(member.Get(), nullptr);
    }
    EXPECT_TRUE(member.Expired());
}

TEST(SharedPtrTest, CastsAndComparisons)
{
    int destroyed = 0;
    SharedPtr<Counted> base(new Derived(destroyed));
    SharedPtr<Derived> derived = DynamicCast<Derived>(base);
    EXPECT_EQ(derived, base);
    EXPECT_EQ(base.Refs(), 2);
    EXPECT_EQ(StaticCast<Derived>(base).Get(), derived.Get());
    // The move hands over its reference instead of adding one: the count of 2 is moved plus
    // derived.
    SharedPtr<Counted> moved(std::move(base));
    EXPECT_TRUE(base.Null());
    EXPECT_EQ(moved.Refs(), 2);
    derived = nullptr;
    moved = nullptr;
    EXPECT_EQ(destroyed, 1);
}

}
