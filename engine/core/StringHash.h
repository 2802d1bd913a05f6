/*
 * Reduces text to one unsigned number on construction; from then on comparison, ordering and
 * container lookup use just that number, not the characters.
 */
#pragma once

#include "engine/core/Str.h"

namespace Urho3D
{

/// 32-bit case-insensitive hash of a name, used as the key of events, parameters and types.
class StringHash
{
public:
    static const StringHash ZERO;

    StringHash() noexcept = default;
    explicit StringHash(unsigned value) noexcept : value_(value) {}
    StringHash(const char* str) noexcept : value_(Calculate(str)) {}
    StringHash(const String& str) noexcept : value_(Calculate(str.CString())) {}

    unsigned Value() const { return value_; }
    /// Eight hexadecimal digits.
    String ToString() const;

    bool operator==(const StringHash& rhs) const { return value_ == rhs.value_; }
    bool operator!=(const StringHash& rhs) const { return value_ != rhs.value_; }
    bool operator<(const StringHash& rhs) const { return value_ < rhs.value_; }
    bool operator>(const StringHash& rhs) const { return value_ > rhs.value_; }
    // Zero stands for "no name": a default-constructed hash, null text and empty text all have it.
    explicit operator bool() const { return value_ != 0; }
    StringHash operator+(const StringHash& rhs) const { return StringHash(value_ + rhs.value_); }

    // The hash argument is the starting value, so text can be hashed in pieces: Calculate("b",
    // Calculate("a")) equals Calculate("ab").
    static unsigned Calculate(const char* str, unsigned hash = 0);

private:
    unsigned value_ = 0;
};

}

namespace std
{
template <> struct hash<Urho3D::StringHash>
{
    // The value is already a hash, so it is used as is.
    size_t operator()(const Urho3D::StringHash& h) const noexcept { return h.Value(); }
};
}
