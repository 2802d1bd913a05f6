/*
 * Defines a value that can hold one of a fixed set of types, and the vector and map built from it,
 * which event data among others uses. A constructor picks the storage alternative, its index
 * doubles as the type tag, and the getters check that tag before reading. The enum, the Storage
 * alternatives and the name table in the implementation must keep one common order. Containers of
 * variants sit behind a Box on the heap, and objects derived from RefCounted are held weakly, so a
 * variant never keeps them alive.
 */
#pragma once

#include "engine/core/Ptr.h"
#include "engine/core/Str.h"
#include "engine/core/StringHash.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix3.h"
#include "engine/math/Matrix3x4.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Urho3D
{

// Each enumerator is also the index of its alternative in Storage. A new type goes before
// MAX_VAR_TYPES and needs an alternative and a name at the same position, plus cases in the
// switches of FromString, IsZero, ToString and operator==, whose default branches would otherwise
// handle it silently.
enum VariantType
{
    // Pairs with std::monostate, the first alternative, which is what a default-constructed
    // Variant holds.
    VAR_NONE = 0,
    VAR_INT,
    VAR_BOOL,
    VAR_FLOAT,
    VAR_VECTOR2,
    VAR_VECTOR3,
    VAR_VECTOR4,
    VAR_QUATERNION,
    VAR_COLOR,
    VAR_STRING,
    VAR_BUFFER,
    VAR_VOIDPTR,
    VAR_RESOURCEREF,
    VAR_RESOURCEREFLIST,
    VAR_VARIANTVECTOR,
    VAR_VARIANTMAP,
    VAR_INTRECT,
    VAR_INTVECTOR2,
    VAR_PTR,
    VAR_MATRIX3,
    VAR_MATRIX3X4,
    VAR_MATRIX4,
    VAR_DOUBLE,
    VAR_STRINGVECTOR,
    VAR_RECT,
    VAR_INTVECTOR3,
    VAR_INT64,
    // Count of the types, not a type; it bounds the name lookup.
    MAX_VAR_TYPES
};

// Declared ahead so the container aliases can name it. They are used inside Variant before it is
// complete, which is why Storage wraps two of them in Box.
class Variant;

using VariantVector = std::vector<Variant>;
using VariantMap = std::unordered_map<StringHash, Variant>;
using VariantBuffer = std::vector<unsigned char>;

/// Typed reference to a resource by name.
struct ResourceRef
{
    ResourceRef() = default;
    // Explicit, so a bare StringHash does not silently turn into a reference; passed to Variant, a
    // hash is stored as an int.
    explicit ResourceRef(StringHash type) : type_(type) {}
    ResourceRef(StringHash type, const String& name) : type_(type), name_(name) {}
    bool operator==(const ResourceRef& rhs) const { return type_ == rhs.type_ && name_ == rhs.name_; }
    bool operator!=(const ResourceRef& rhs) const { return !(*this == rhs); }

    // Hash of the resource type's name; FromString computes it from the text before the semicolon.
    StringHash type_;
    String name_;
};

/// Typed list of resources by name.
struct ResourceRefList
{
    ResourceRefList() = default;
    explicit ResourceRefList(StringHash type) : type_(type) {}
    ResourceRefList(StringHash type, const StringVector& names) : type_(type), names_(names) {}
    bool operator==(const ResourceRefList& rhs) const { return type_ == rhs.type_ && names_ == rhs.names_; }
    bool operator!=(const ResourceRefList& rhs) const { return !(*this == rhs); }

    // One type shared by all the names.
    StringHash type_;
    StringVector names_;
};

/// Value of one of the VariantType kinds. Reads are type-strict: a getter of another kind gives that
/// kind's default, except that the numeric getters convert between int, int64, float and double, and
/// a Vector4 and a Color read as each other.
class Variant
{
public:
    // Shared defaults that getters return by reference when the type does not match. They are
    // const and common to all variants, so callers need no null check.
    static const Variant EMPTY;
    static const VariantBuffer emptyBuffer;
    static const ResourceRef emptyResourceRef;
    static const ResourceRefList emptyResourceRefList;
    static const VariantMap emptyVariantMap;
    static const VariantVector emptyVariantVector;
    static const StringVector emptyStringVector;

    Variant() = default;
    // The constructors are implicit, so plain values can be assigned into a VariantMap.
    // in_place_index names the alternative outright instead of leaving the choice to overload
    // resolution between similar types such as int, bool and float.
    Variant(int value) : value_(std::in_place_index<VAR_INT>, value) {}
    // There is no unsigned type: the bits are kept in an int, so 4000000000 is stored as
    // -294967296 and GetUInt restores it.
    Variant(unsigned value) : value_(std::in_place_index<VAR_INT>, static_cast<int>(value)) {}
    Variant(long long value) : value_(std::in_place_index<VAR_INT64>, value) {}
    Variant(unsigned long long value) : value_(std::in_place_index<VAR_INT64>, static_cast<long long>(value)) {}
    // long is a type of its own, distinct from int and long long, and would be ambiguous without
    // these two overloads. It becomes VAR_INT64 even where long has 32 bits.
    Variant(long value) : value_(std::in_place_index<VAR_INT64>, static_cast<long long>(value)) {}
    Variant(unsigned long value) : value_(std::in_place_index<VAR_INT64>, static_cast<long long>(value)) {}
    // Stored as a plain int, so GetType reports VAR_INT and nothing marks the value as a hash.
    // GetStringHash reverses the cast.
    Variant(StringHash value) : value_(std::in_place_index<VAR_INT>, static_cast<int>(value.Value())) {}
    Variant(bool value) : value_(std::in_place_index<VAR_BOOL>, value) {}
    Variant(float value) : value_(std::in_place_index<VAR_FLOAT>, value) {}
    Variant(double value) : value_(std::in_place_index<VAR_DOUBLE>, value) {}
    Variant(const Vector2& value) : value_(std::in_place_index<VAR_VECTOR2>, value) {}
    Variant(const Vector3& value) : value_(std::in_place_index<VAR_VECTOR3>, value) {}
    Variant(const Vector4& value) : value_(std::in_place_index<VAR_VECTOR4>, value) {}
    Variant(const Quaternion& value) : value_(std::in_place_index<VAR_QUATERNION>, value) {}
    Variant(const Color& value) : value_(std::in_place_index<VAR_COLOR>, value) {}
    Variant(const String& value) : value_(std::in_place_index<VAR_STRING>, value) {}
    // Needed for string literals: without it a const char* would prefer the built-in conversion to
    // bool over the one to String.
    Variant(const char* value) : value_(std::in_place_index<VAR_STRING>, value) {}
    Variant(const VariantBuffer& value) : value_(std::in_place_index<VAR_BUFFER>, value) {}
    // Stored as a raw address with no tracking; whoever stores it must keep the target alive for
    // as long as it is read.
    Variant(void* value) : value_(std::in_place_index<VAR_VOIDPTR>, value) {}
    Variant(const ResourceRef& value) : value_(std::in_place_index<VAR_RESOURCEREF>, value) {}
    Variant(const ResourceRefList& value) : value_(std::in_place_index<VAR_RESOURCEREFLIST>, value) {}
    // Copies the whole container, so later changes to the source do not show up in the variant.
    Variant(const VariantVector& value) : value_(std::in_place_index<VAR_VARIANTVECTOR>, value) {}
    Variant(const VariantMap& value) : value_(std::in_place_index<VAR_VARIANTMAP>, value) {}
    Variant(const StringVector& value) : value_(std::in_place_index<VAR_STRINGVECTOR>, value) {}
    Variant(const IntRect& value) : value_(std::in_place_index<VAR_INTRECT>, value) {}
    Variant(const IntVector2& value) : value_(std::in_place_index<VAR_INTVECTOR2>, value) {}
    Variant(const IntVector3& value) : value_(std::in_place_index<VAR_INTVECTOR3>, value) {}
    Variant(const Rect& value) : value_(std::in_place_index<VAR_RECT>, value) {}
    /// Kept as a weak reference: reads as null once the object is deleted.
    Variant(RefCounted* value) : value_(std::in_place_index<VAR_PTR>, WeakPtr<RefCounted>(value)) {}
    // The strong pointer is reduced to a weak one. The object must be kept alive elsewhere, for
    // instance by the sender while an event is handled.
    template <class T> Variant(const SharedPtr<T>& value) : Variant(static_cast<RefCounted*>(value.Get())) {}
    // An expired pointer gives a VAR_PTR holding null, not an empty variant.
    template <class T> Variant(const WeakPtr<T>& value) : Variant(static_cast<RefCounted*>(value.Get())) {}
    Variant(const Matrix3& value) : value_(std::in_place_index<VAR_MATRIX3>, value) {}
    Variant(const Matrix3x4& value) : value_(std::in_place_index<VAR_MATRIX3X4>, value) {}
    Variant(const Matrix4& value) : value_(std::in_place_index<VAR_MATRIX4>, value) {}
    /// Parses a value of the type named by typeName (e.g. "Vector3").
    Variant(const String& typeName, const String& value) { FromString(typeName, value); }
    Variant(VariantType type, const String& value) { FromString(type, value); }

    // Assigning a fresh Storage destroys the held value and returns to VAR_NONE. References and
    // pointers obtained from the getters are invalid afterwards.
    void Clear() { value_ = Storage(); }
    void FromString(const String& typeName, const String& value);
    void FromString(VariantType type, const String& value);

    // No lookup is needed because index and enumerator agree by construction.
    VariantType GetType() const { return static_cast<VariantType>(value_.index()); }
    String GetTypeName() const { return GetTypeName(GetType()); }
    static String GetTypeName(VariantType type);
    /// VAR_NONE for an unknown name.
    static VariantType GetTypeFromName(const String& typeName);
    // Differs from IsZero: Variant(0) and Variant("") hold a value and are not empty, yet both are
    // zero.
    bool IsEmpty() const { return GetType() == VAR_NONE; }
    /// True for none, zero numbers, false, empty strings and containers, null pointers and zero vectors.
    bool IsZero() const;

    int GetInt() const;
    unsigned GetUInt() const;
    long long GetInt64() const;
    // Reinterprets the signed value, which reverses the unsigned constructor. An int of -1 is
    // widened first and gives 18446744073709551615.
    unsigned long long GetUInt64() const { return static_cast<unsigned long long>(GetInt64()); }
    // Reads a number, it does not hash text: a string variant gives StringHash(0).
    StringHash GetStringHash() const { return StringHash(GetUInt()); }
    // Strict in both directions: an int of 1 reads as false. The type test comes first because
    // std::get throws on a mismatch.
    bool GetBool() const { return GetType() == VAR_BOOL ? std::get<VAR_BOOL>(value_) : false; }
    float GetFloat() const;
    double GetDouble() const;
    // The reference points into this variant or to a shared constant. Copy the value if the
    // variant is a temporary or may be reassigned while the reference is in use.
    const Vector2& GetVector2() const { return GetOr<VAR_VECTOR2>(Vector2::ZERO); }
    const Vector3& GetVector3() const { return GetOr<VAR_VECTOR3>(Vector3::ZERO); }
    /// A colour reads as its four components, as material parameters stored either way expect.
    Vector4 GetVector4() const;
    const Quaternion& GetQuaternion() const { return GetOr<VAR_QUATERNION>(Quaternion::IDENTITY); }
    /// A four-component vector reads as a colour; white for anything else that is not a colour.
    Color GetColor() const;
    const String& GetString() const { return GetOr<VAR_STRING>(String::EMPTY); }
    const VariantBuffer& GetBuffer() const { return GetOr<VAR_BUFFER>(emptyBuffer); }
    void* GetVoidPtr() const { return GetType() == VAR_VOIDPTR ? std::get<VAR_VOIDPTR>(value_) : nullptr; }
    /// Null when not a pointer or when the object is gone.
    RefCounted* GetPtr() const { return GetType() == VAR_PTR ? std::get<VAR_PTR>(value_).Get() : nullptr; }
    // Null also when the object is alive but not a T, so one null test covers a wrong variant
    // type, a deleted object and a wrong class. No strong reference is taken for the caller.
    template <class T> T* GetPtr() const { return dynamic_cast<T*>(GetPtr()); }
    const ResourceRef& GetResourceRef() const { return GetOr<VAR_RESOURCEREF>(emptyResourceRef); }
    const ResourceRefList& GetResourceRefList() const { return GetOr<VAR_RESOURCEREFLIST>(emptyResourceRefList); }
    const VariantVector& GetVariantVector() const;
    const VariantMap& GetVariantMap() const;
    const StringVector& GetStringVector() const { return GetOr<VAR_STRINGVECTOR>(emptyStringVector); }
    const IntRect& GetIntRect() const { return GetOr<VAR_INTRECT>(IntRect::ZERO); }
    const IntVector2& GetIntVector2() const { return GetOr<VAR_INTVECTOR2>(IntVector2::ZERO); }
    const IntVector3& GetIntVector3() const { return GetOr<VAR_INTVECTOR3>(IntVector3::ZERO); }
    const Rect& GetRect() const { return GetOr<VAR_RECT>(Rect::ZERO); }
    const Matrix3& GetMatrix3() const { return GetOr<VAR_MATRIX3>(Matrix3::IDENTITY); }
    const Matrix3x4& GetMatrix3x4() const { return GetOr<VAR_MATRIX3X4>(Matrix3x4::IDENTITY); }
    const Matrix4& GetMatrix4() const { return GetOr<VAR_MATRIX4>(Matrix4::IDENTITY); }

    /// Writable access to a held container; null when the variant holds another type.
    VariantBuffer* GetBufferPtr() { return std::get_if<VAR_BUFFER>(&value_); }
    // Edits through the pointer change the variant in place. For reading, GetVariantVector falls
    // back to an empty container instead of null.
    VariantVector* GetVariantVectorPtr();
    VariantMap* GetVariantMapPtr();
    StringVector* GetStringVectorPtr() { return std::get_if<VAR_STRINGVECTOR>(&value_); }

    // Declared without a body; only the specialisations after the class define it. Get<T>() for
    // another type, such as short, compiles but fails to link.
    template <class T> T Get() const;

    /// The value in the engine's text form; empty for none and for containers.
    String ToString() const;

    bool operator==(const Variant& rhs) const;
    bool operator!=(const Variant& rhs) const { return !(*this == rhs); }

private:
    /// Deep-copying holder that lets the variant contain containers of itself.
    template <class T> class Box
    {
    public:
        // ptr_ is non-null in every Box except one that has been moved from.
        Box() : ptr_(std::make_unique<T>()) {}
        explicit Box(const T& value) : ptr_(std::make_unique<T>(value)) {}
        // Dereferences the source, so a moved-from Box must not be copied, only assigned to or
        // destroyed.
        Box(const Box& rhs) : ptr_(std::make_unique<T>(*rhs.ptr_)) {}
        Box(Box&& rhs) noexcept : ptr_(std::move(rhs.ptr_)) {}
        Box& operator=(const Box& rhs)
        {
            // The copy is finished before the old object is freed. That makes self-assignment
            // work, as well as assigning a variant from an element nested inside its own
            // container, and if copying throws the old content remains.
            ptr_ = std::make_unique<T>(*rhs.ptr_);
            return *this;
        }
        Box& operator=(Box&& rhs) noexcept
        {
            ptr_ = std::move(rhs.ptr_);
            return *this;
        }
        // Gives a mutable T even from a const Box; the const getters of Variant add the const back
        // through their return types.
        T& operator*() const { return *ptr_; }

    private:
        // Being just a pointer, it has a known size while Variant is still incomplete. Moving the
        // variant hands over this pointer, so the container itself stays at the same address.
        std::unique_ptr<T> ptr_;
    };

    // The order of the alternatives is the order of VariantType.
    using Storage = std::variant<std::monostate, int, bool, float, Vector2, Vector3, Vector4, Quaternion, Color,
        String, VariantBuffer, void*, ResourceRef, ResourceRefList, Box<VariantVector>, Box<VariantMap>, IntRect,
        IntVector2, WeakPtr<RefCounted>, Matrix3, Matrix3x4, Matrix4, double, StringVector, Rect, IntVector3,
        long long>;

    // Uses get_if, which gives null on a mismatch where std::get would throw. T is deduced from
    // the fallback and must be the alternative's own type, so the boxed containers have separate
    // getters. The fallback may be returned by reference, so pass a long-lived constant, never a
    // temporary.
    template <std::size_t I, class T> const T& GetOr(const T& fallback) const
    {
        const auto* value = std::get_if<I>(&value_);
        return value ? *value : fallback;
    }

    // Holds both value and type tag; with no separate type field the two cannot disagree.
    Storage value_;
};

// Each specialisation forwards to the named getter, so the same conversions and defaults apply:
// Get<int>() on a float of 2.9 gives 2. inline is required because full specialisations in a
// header would otherwise be defined once per including source file.
template <> inline int Variant::Get<int>() const { return GetInt(); }
template <> inline unsigned Variant::Get<unsigned>() const { return GetUInt(); }
template <> inline long long Variant::Get<long long>() const { return GetInt64(); }
template <> inline unsigned long long Variant::Get<unsigned long long>() const { return GetUInt64(); }
template <> inline StringHash Variant::Get<StringHash>() const { return GetStringHash(); }
template <> inline bool Variant::Get<bool>() const { return GetBool(); }
template <> inline float Variant::Get<float>() const { return GetFloat(); }
template <> inline double Variant::Get<double>() const { return GetDouble(); }
// Get returns by value, so this copies what GetVector2 returns by reference.
template <> inline Vector2 Variant::Get<Vector2>() const { return GetVector2(); }
template <> inline Vector3 Variant::Get<Vector3>() const { return GetVector3(); }
template <> inline Vector4 Variant::Get<Vector4>() const { return GetVector4(); }
template <> inline Quaternion Variant::Get<Quaternion>() const { return GetQuaternion(); }
template <> inline Color Variant::Get<Color>() const { return GetColor(); }
template <> inline String Variant::Get<String>() const { return GetString(); }
template <> inline VariantBuffer Variant::Get<VariantBuffer>() const { return GetBuffer(); }
template <> inline void* Variant::Get<void*>() const { return GetVoidPtr(); }
// Covers the base pointer only; for a derived class use GetPtr<T>(), which checks the cast.
template <> inline RefCounted* Variant::Get<RefCounted*>() const { return GetPtr(); }
template <> inline ResourceRef Variant::Get<ResourceRef>() const { return GetResourceRef(); }
template <> inline ResourceRefList Variant::Get<ResourceRefList>() const { return GetResourceRefList(); }
// Copies the container with all nested values, as does the map version below; GetVariantVector and
// GetVariantMap avoid that when reading is enough.
template <> inline VariantVector Variant::Get<VariantVector>() const { return GetVariantVector(); }
template <> inline VariantMap Variant::Get<VariantMap>() const { return GetVariantMap(); }
template <> inline StringVector Variant::Get<StringVector>() const { return GetStringVector(); }
template <> inline IntRect Variant::Get<IntRect>() const { return GetIntRect(); }
template <> inline IntVector2 Variant::Get<IntVector2>() const { return GetIntVector2(); }
template <> inline IntVector3 Variant::Get<IntVector3>() const { return GetIntVector3(); }
template <> inline Rect Variant::Get<Rect>() const { return GetRect(); }
template <> inline Matrix3 Variant::Get<Matrix3>() const { return GetMatrix3(); }
template <> inline Matrix3x4 Variant::Get<Matrix3x4>() const { return GetMatrix3x4(); }
template <> inline Matrix4 Variant::Get<Matrix4>() const { return GetMatrix4(); }

}
