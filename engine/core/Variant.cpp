/*
 * Implements the parts of Variant that depend on the held type: parsing from text, formatting as
 * text, converting reads, zero tests and equality. Most of them switch over GetType(), so inside a
 * case std::get can fetch the value without a further check. FromString replaces type and value
 * together, while the const readers leave the variant alone and answer with a default when the
 * type does not fit. ToString and FromString share one text form for plain values; resource
 * references are parsed but not written, and nested variant containers are neither.
 */
#include "engine/core/Variant.h"
#include "engine/core/StringUtils.h"

#include <cstdint>

namespace Urho3D
{

const Variant Variant::EMPTY;
const VariantBuffer Variant::emptyBuffer;
const ResourceRef Variant::emptyResourceRef;
const ResourceRefList Variant::emptyResourceRefList;
const VariantMap Variant::emptyVariantMap;
const VariantVector Variant::emptyVariantVector;
const StringVector Variant::emptyStringVector;

namespace
{

// Indexed directly by VariantType, so position matters: VAR_VECTOR3 is 5 and typeNames[5] is
// "Vector3". The same strings are what GetTypeFromName accepts.
const char* const typeNames[] = {
    "None",
    "Int",
    "Bool",
    "Float",
    "Vector2",
    "Vector3",
    "Vector4",
    "Quaternion",
    "Color",
    "String",
    "Buffer",
    "VoidPtr",
    "ResourceRef",
    "ResourceRefList",
    "VariantVector",
    "VariantMap",
    "IntRect",
    "IntVector2",
    "Ptr",
    "Matrix3",
    "Matrix3x4",
    "Matrix4",
    "Double",
    "StringVector",
    "Rect",
    "IntVector3",
    "Int64",
};
// This checks the count alone. Two names swapped in the table would still compile and make types
// parse as each other.
static_assert(sizeof(typeNames) / sizeof(typeNames[0]) == MAX_VAR_TYPES, "a name for every variant type");

}

String Variant::GetTypeName(VariantType type)
{
    // The range test keeps a value cast from a bad integer, or MAX_VAR_TYPES itself, from indexing
    // past the table; such input gives an empty string, while VAR_NONE gives "None".
    return type >= VAR_NONE && type < MAX_VAR_TYPES ? String(typeNames[type]) : String();
}

VariantType Variant::GetTypeFromName(const String& typeName)
{
    // Linear search over the table. Text that matches nothing ends up as VAR_NONE, the same result
    // as the name "None", so the caller cannot tell the two apart.
    for (int i = 0; i < MAX_VAR_TYPES; ++i)
    {
        if (typeName.Compare(typeNames[i], false) == 0)
            return static_cast<VariantType>(i);
    }
    return VAR_NONE;
}

void Variant::FromString(const String& typeName, const String& value)
{
    // An unknown type name becomes VAR_NONE here and so clears the variant; the old value is not
    // kept.
    FromString(GetTypeFromName(typeName), value);
}

void Variant::FromString(VariantType type, const String& value)
{
    // In each assigning case the right side becomes a complete Variant before the old value is
    // replaced, so value may even refer to the string held by this variant. The C++ type of the
    // right side selects the constructor and with it the new type, so a converter must return
    // exactly the type its case stands for.
    switch (type)
    {
    case VAR_INT: *this = ToInt(value); break;
    case VAR_INT64: *this = ToInt64(value); break;
    case VAR_BOOL: *this = ToBool(value); break;
    case VAR_FLOAT: *this = ToFloat(value); break;
    case VAR_DOUBLE: *this = ToDouble(value); break;
    case VAR_VECTOR2: *this = ToVector2(value); break;
    case VAR_VECTOR3: *this = ToVector3(value); break;
    // Missing coordinates are not allowed here, so "1 2 3" gives the zero vector and not (1, 2, 3,
    // 0).
    case VAR_VECTOR4: *this = ToVector4(value); break;
    case VAR_QUATERNION: *this = ToQuaternion(value); break;
    case VAR_COLOR: *this = ToColor(value); break;
    case VAR_STRING: *this = value; break;
    case VAR_BUFFER:
    {
        // StringToBuffer fills a vector passed in, hence the local. "1 2 255" becomes three bytes.
        VariantBuffer buffer;
        StringToBuffer(buffer, value);
        *this = buffer;
        break;
    }
    case VAR_INTRECT: *this = ToIntRect(value); break;
    case VAR_INTVECTOR2: *this = ToIntVector2(value); break;
    case VAR_INTVECTOR3: *this = ToIntVector3(value); break;
    case VAR_RECT: *this = ToRect(value); break;
    case VAR_MATRIX3: *this = ToMatrix3(value); break;
    case VAR_MATRIX3X4: *this = ToMatrix3x4(value); break;
    case VAR_MATRIX4: *this = ToMatrix4(value); break;
    // Counterpart of the Join in ToString: {"a", "b"} is written as "a b" and read back as two
    // elements. Elements must be free of blanks to come back unchanged.
    case VAR_STRINGVECTOR: *this = value.Split(' '); break;
    // The text is ignored, but the type is kept with a null value. Both branches are wrapped in
    // Variant because a conditional over the bare pointers would convert RefCounted* to void* and
    // lose VAR_PTR.
    case VAR_VOIDPTR:
    case VAR_PTR:
        // Addresses do not survive a round trip through text.
        *this = type == VAR_PTR ? Variant(static_cast<RefCounted*>(nullptr)) : Variant(static_cast<void*>(nullptr));
        break;
    case VAR_RESOURCEREF:
    {
        // Expects "type;name", for example "Texture2D;Textures/Stone.png". With any other number
        // of pieces the variant still becomes VAR_RESOURCEREF, but holds a default reference.
        const StringVector values = value.Split(';');
        *this = values.size() == 2 ? ResourceRef(StringHash(values[0]), values[1]) : ResourceRef();
        break;
    }
    case VAR_RESOURCEREFLIST:
    {
        // Empty pieces are kept so that list positions survive: "Material;;b.xml" gives two names,
        // the first of them empty.
        StringVector values = value.Split(';', true);
        ResourceRefList list;
        // The guard protects values[0] and begin() + 1. A type with no names is valid and gives an
        // empty list.
        if (!values.empty())
        {
            list.type_ = StringHash(values[0]);
            list.names_.assign(values.begin() + 1, values.end());
        }
        *this = list;
        break;
    }
    // Nested containers have no flat text form. The result is an empty container of the right
    // type, so GetVariantVectorPtr or GetVariantMapPtr then returns a pointer that can be filled.
    case VAR_VARIANTVECTOR: *this = VariantVector(); break;
    case VAR_VARIANTMAP: *this = VariantMap(); break;
    default: Clear(); break;
    }
}

// Zero here means equal to the default that the matching getter returns, which is not the same as
// all components being 0.
bool Variant::IsZero() const
{
    switch (GetType())
    {
    case VAR_NONE: return true;
    case VAR_INT: return std::get<VAR_INT>(value_) == 0;
    case VAR_INT64: return std::get<VAR_INT64>(value_) == 0;
    case VAR_BOOL: return !std::get<VAR_BOOL>(value_);
    // Exact comparison without tolerance: -0.0f counts as zero, 1e-30f does not.
    case VAR_FLOAT: return std::get<VAR_FLOAT>(value_) == 0.0f;
    case VAR_DOUBLE: return std::get<VAR_DOUBLE>(value_) == 0.0;
    case VAR_VECTOR2: return GetVector2() == Vector2::ZERO;
    case VAR_VECTOR3: return GetVector3() == Vector3::ZERO;
    case VAR_VECTOR4: return GetVector4() == Vector4::ZERO;
    // The identity rotation, not four zero components, counts as zero; the matrices below follow
    // the same rule.
    case VAR_QUATERNION: return GetQuaternion() == Quaternion::IDENTITY;
    // White is the default colour, so white is zero and black is not.
    case VAR_COLOR: return GetColor() == Color::WHITE;
    case VAR_STRING: return GetString().Empty();
    case VAR_BUFFER: return GetBuffer().empty();
    case VAR_VOIDPTR: return GetVoidPtr() == nullptr;
    // The reference is weak, so this answer can turn from false to true when the object is
    // deleted, without the variant being touched.
    case VAR_PTR: return GetPtr() == nullptr;
    // The name alone decides: a reference with a type but no name is zero.
    case VAR_RESOURCEREF: return GetResourceRef().name_.Empty();
    case VAR_RESOURCEREFLIST: return GetResourceRefList().names_.empty();
    // Elements are not examined; a vector holding a single 0 is not zero.
    case VAR_VARIANTVECTOR: return GetVariantVector().empty();
    case VAR_VARIANTMAP: return GetVariantMap().empty();
    case VAR_STRINGVECTOR: return GetStringVector().empty();
    case VAR_INTRECT: return GetIntRect() == IntRect::ZERO;
    case VAR_INTVECTOR2: return GetIntVector2() == IntVector2::ZERO;
    case VAR_INTVECTOR3: return GetIntVector3() == IntVector3::ZERO;
    case VAR_RECT: return GetRect() == Rect::ZERO;
    case VAR_MATRIX3: return GetMatrix3() == Matrix3::IDENTITY;
    case VAR_MATRIX3X4: return GetMatrix3x4() == Matrix3x4::IDENTITY;
    case VAR_MATRIX4: return GetMatrix4() == Matrix4::IDENTITY;
    default: return true;
    }
}

int Variant::GetInt() const
{
    switch (GetType())
    {
    case VAR_INT: return std::get<VAR_INT>(value_);
    // Keeps the low 32 bits: 4294967301 reads as 5.
    case VAR_INT64: return static_cast<int>(std::get<VAR_INT64>(value_));
    // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. The truncated value has to fit in
    // an int.
    case VAR_FLOAT: return static_cast<int>(std::get<VAR_FLOAT>(value_));
    case VAR_DOUBLE: return static_cast<int>(std::get<VAR_DOUBLE>(value_));
    // A bool is not treated as a number, so true reads as 0, and strings are not parsed.
    default: return 0;
    }
}

unsigned Variant::GetUInt() const
{
    switch (GetType())
    {
    // Undoes the cast in the unsigned constructor: 4000000000 is held as -294967296 and comes back
    // as 4000000000.
    case VAR_INT: return static_cast<unsigned>(std::get<VAR_INT>(value_));
    case VAR_INT64: return static_cast<unsigned>(std::get<VAR_INT64>(value_));
    // Goes through long long because converting a negative float straight to unsigned is
    // undefined. This way -1.0f becomes -1 and then 4294967295.
    case VAR_FLOAT: return static_cast<unsigned>(static_cast<long long>(std::get<VAR_FLOAT>(value_)));
    case VAR_DOUBLE: return static_cast<unsigned>(static_cast<long long>(std::get<VAR_DOUBLE>(value_)));
    default: return 0;
    }
}

long long Variant::GetInt64() const
{
    switch (GetType())
    {
    // Widens with the sign. A variant made from the unsigned 4000000000 therefore gives -294967296
    // here; read such values with GetUInt.
    case VAR_INT: return std::get<VAR_INT>(value_);
    case VAR_INT64: return std::get<VAR_INT64>(value_);
    case VAR_FLOAT: return static_cast<long long>(std::get<VAR_FLOAT>(value_));
    case VAR_DOUBLE: return static_cast<long long>(std::get<VAR_DOUBLE>(value_));
    default: return 0;
    }
}

float Variant::GetFloat() const
{
    switch (GetType())
    {
    case VAR_FLOAT: return std::get<VAR_FLOAT>(value_);
    case VAR_DOUBLE: return static_cast<float>(std::get<VAR_DOUBLE>(value_));
    // A float holds whole numbers exactly up to 16777216; 16777217 reads as 16777216. GetDouble
    // keeps every int exact.
    case VAR_INT: return static_cast<float>(std::get<VAR_INT>(value_));
    case VAR_INT64: return static_cast<float>(std::get<VAR_INT64>(value_));
    default: return 0.0f;
    }
}

// Returned by value, unlike the other vector getters, because the colour case builds a new vector.
Vector4 Variant::GetVector4() const
{
    switch (GetType())
    {
    case VAR_VECTOR4: return std::get<VAR_VECTOR4>(value_);
    case VAR_COLOR: return std::get<VAR_COLOR>(value_).ToVector4();
    default: return Vector4::ZERO;
    }
}

Color Variant::GetColor() const
{
    switch (GetType())
    {
    case VAR_COLOR: return std::get<VAR_COLOR>(value_);
    case VAR_VECTOR4: return Color(std::get<VAR_VECTOR4>(value_));
    default: return Color::WHITE;
    }
}

double Variant::GetDouble() const
{
    switch (GetType())
    {
    case VAR_DOUBLE: return std::get<VAR_DOUBLE>(value_);
    case VAR_FLOAT: return static_cast<double>(std::get<VAR_FLOAT>(value_));
    case VAR_INT: return static_cast<double>(std::get<VAR_INT>(value_));
    case VAR_INT64: return static_cast<double>(std::get<VAR_INT64>(value_));
    default: return 0.0;
    }
}

const VariantVector& Variant::GetVariantVector() const
{
    const auto* box = std::get_if<VAR_VARIANTVECTOR>(&value_);
    // The first star follows the pointer from get_if, the second opens the Box to reach the
    // container.
    return box ? **box : emptyVariantVector;
}

const VariantMap& Variant::GetVariantMap() const
{
    const auto* box = std::get_if<VAR_VARIANTMAP>(&value_);
    return box ? **box : emptyVariantMap;
}

// The pointer leads into the Box's heap object. It is valid until this variant is assigned,
// cleared or destroyed.
VariantVector* Variant::GetVariantVectorPtr()
{
    auto* box = std::get_if<VAR_VARIANTVECTOR>(&value_);
    return box ? &**box : nullptr;
}

VariantMap* Variant::GetVariantMapPtr()
{
    auto* box = std::get_if<VAR_VARIANTMAP>(&value_);
    return box ? &**box : nullptr;
}

String Variant::ToString() const
{
    switch (GetType())
    {
    case VAR_INT: return String(std::get<VAR_INT>(value_));
    case VAR_INT64: return String(std::get<VAR_INT64>(value_));
    case VAR_BOOL: return String(std::get<VAR_BOOL>(value_));
    case VAR_FLOAT: return String(std::get<VAR_FLOAT>(value_));
    case VAR_DOUBLE: return String(std::get<VAR_DOUBLE>(value_));
    case VAR_VECTOR2: return GetVector2().ToString();
    case VAR_VECTOR3: return GetVector3().ToString();
    case VAR_VECTOR4: return GetVector4().ToString();
    case VAR_QUATERNION: return GetQuaternion().ToString();
    case VAR_COLOR: return GetColor().ToString();
    case VAR_STRING: return GetString();
    case VAR_BUFFER:
    {
        String result;
        BufferToString(result, GetBuffer().data(), static_cast<unsigned>(GetBuffer().size()));
        return result;
    }
    case VAR_VOIDPTR: return Urho3D::ToString("%p", GetVoidPtr());
    // The cast supplies the void* that %p requires. The address is for display; FromString turns
    // it back into null.
    case VAR_PTR: return Urho3D::ToString("%p", static_cast<void*>(GetPtr()));
    case VAR_INTRECT: return GetIntRect().ToString();
    case VAR_INTVECTOR2: return GetIntVector2().ToString();
    case VAR_INTVECTOR3: return GetIntVector3().ToString();
    case VAR_RECT: return GetRect().ToString();
    case VAR_MATRIX3: return GetMatrix3().ToString();
    case VAR_MATRIX3X4: return GetMatrix3x4().ToString();
    case VAR_MATRIX4: return GetMatrix4().ToString();
    case VAR_STRINGVECTOR: return String::Join(GetStringVector(), " ");
    default:
        // Resource references need the context's type names; containers are saved structurally.
        return String::EMPTY;
    }
}

bool Variant::operator==(const Variant& rhs) const
{
    // Types must match before values are looked at, so int 1, int64 1 and float 1.0 are all
    // different, although GetInt returns 1 for each. It also means the Vector4 and Color
    // conversions never come into play below.
    if (GetType() != rhs.GetType())
        return false;
    switch (GetType())
    {
    case VAR_NONE: return true;
    case VAR_INT: return std::get<VAR_INT>(value_) == std::get<VAR_INT>(rhs.value_);
    case VAR_INT64: return std::get<VAR_INT64>(value_) == std::get<VAR_INT64>(rhs.value_);
    case VAR_BOOL: return std::get<VAR_BOOL>(value_) == std::get<VAR_BOOL>(rhs.value_);
    case VAR_FLOAT: return std::get<VAR_FLOAT>(value_) == std::get<VAR_FLOAT>(rhs.value_);
    case VAR_DOUBLE: return std::get<VAR_DOUBLE>(value_) == std::get<VAR_DOUBLE>(rhs.value_);
    case VAR_VECTOR2: return GetVector2() == rhs.GetVector2();
    case VAR_VECTOR3: return GetVector3() == rhs.GetVector3();
    case VAR_VECTOR4: return GetVector4() == rhs.GetVector4();
    case VAR_QUATERNION: return GetQuaternion() == rhs.GetQuaternion();
    case VAR_COLOR: return GetColor() == rhs.GetColor();
    case VAR_STRING: return GetString() == rhs.GetString();
    case VAR_BUFFER: return GetBuffer() == rhs.GetBuffer();
    case VAR_VOIDPTR: return GetVoidPtr() == rhs.GetVoidPtr();
    // Compares the current objects, so two references whose objects are both gone are equal.
    case VAR_PTR: return GetPtr() == rhs.GetPtr();
    case VAR_RESOURCEREF: return GetResourceRef() == rhs.GetResourceRef();
    case VAR_RESOURCEREFLIST: return GetResourceRefList() == rhs.GetResourceRefList();
    // Compares element by element through this same operator, so nested containers are compared in
    // depth. Maps are equal regardless of insertion order.
    case VAR_VARIANTVECTOR: return GetVariantVector() == rhs.GetVariantVector();
    case VAR_VARIANTMAP: return GetVariantMap() == rhs.GetVariantMap();
    case VAR_STRINGVECTOR: return GetStringVector() == rhs.GetStringVector();
    case VAR_INTRECT: return GetIntRect() == rhs.GetIntRect();
    case VAR_INTVECTOR2: return GetIntVector2() == rhs.GetIntVector2();
    case VAR_INTVECTOR3: return GetIntVector3() == rhs.GetIntVector3();
    case VAR_RECT: return GetRect() == rhs.GetRect();
    case VAR_MATRIX3: return GetMatrix3() == rhs.GetMatrix3();
    case VAR_MATRIX3X4: return GetMatrix3x4() == rhs.GetMatrix3x4();
    case VAR_MATRIX4: return GetMatrix4() == rhs.GetMatrix4();
    default: return false;
    }
}

}
