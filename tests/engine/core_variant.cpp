/*
 * Exercises the variant value class on its own, without an engine or context. Each test stores
 * values of several types and reads them back through getters that match the stored type or do
 * not. Number types convert among each other, while most other mismatched reads hand back a fixed
 * default instead of failing. The later tests cover weak pointers, copies of nested containers,
 * and conversion to and from text. The tests share no state, so their order does not matter.
 */
#include "engine/core/Variant.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Urho3D;

namespace
{

TEST(VariantTest, NumericAndBoolReads)
{
    struct Case
    {
        Variant value;
        // The 64-bit row does not fit a 32-bit int: 12345678901 keeps only its low 32 bits, which
        // read as -539222987.
        int asInt;
        float asFloat;
        double asDouble;
        bool asBool;
    };
    // Comparisons are exact, so a stored float is expected as that float widened to double; the
    // literal 2.9 would not match. Reading as int drops the fraction toward zero, so -2.9f gives
    // -2. Bools and numbers do not convert into each other: 7 reads as false, and true reads as 0.
    const Case cases[] = {
        {Variant(7), 7, 7.0f, 7.0, false},
        {Variant(-7), -7, -7.0f, -7.0, false},
        {Variant(2.9f), 2, 2.9f, static_cast<double>(2.9f), false},
        {Variant(-2.9f), -2, -2.9f, static_cast<double>(-2.9f), false},
        {Variant(3.75), 3, 3.75f, 3.75, false},
        {Variant(-3.75), -3, -3.75f, -3.75, false},
        {Variant(5u), 5, 5.0f, 5.0, false},
        {Variant(12345678901LL), static_cast<int>(12345678901LL), 12345678901.0f, 12345678901.0, false},
        {Variant(true), 0, 0.0f, 0.0, true},
        {Variant(false), 0, 0.0f, 0.0, false},
        {Variant("12"), 0, 0.0f, 0.0, false},
        {Variant(Vector2(1.0f, 2.0f)), 0, 0.0f, 0.0, false},
        {Variant(), 0, 0.0f, 0.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value.GetTypeName().CString());
        EXPECT_EQ(c.value.GetInt(), c.asInt);
        EXPECT_EQ(c.value.GetFloat(), c.asFloat);
        EXPECT_EQ(c.value.GetDouble(), c.asDouble);
        EXPECT_EQ(c.value.GetBool(), c.asBool);
        // The template read has to agree with the named getter for every row, mismatched types
        // included.
        EXPECT_EQ(c.value.Get<int>(), c.asInt);
    }
}

TEST(VariantTest, StrictTypedReads)
{
    const Variant color(Color(0.5f, 0.25f, 0.0f, 1.0f));
    const Variant vector4(Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    const Variant none;
    // A colour and a four-component vector read as each other; other types give the defaults.
    EXPECT_EQ(color.GetVector4(), Vector4(0.5f, 0.25f, 0.0f, 1.0f));
    EXPECT_EQ(none.GetVector4(), Vector4::ZERO);
    EXPECT_EQ(Variant(Vector3(1.0f, 2.0f, 3.0f)).GetVector4(), Vector4::ZERO);
    EXPECT_EQ(vector4.GetVector4(), Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(vector4.GetColor(), Color(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(Variant(Vector4(0.2f, 0.4f, 0.6f, 0.8f)).Get<Color>(), Color(0.2f, 0.4f, 0.6f, 0.8f));
    // The default colour is opaque white, unlike the zero defaults of the vectors.
    EXPECT_EQ(none.GetColor(), Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Black is stored here so that the white default cannot be mistaken for a converted vector.
    EXPECT_EQ(Variant(Vector3(0.0f, 0.0f, 0.0f)).GetColor(), Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(color.GetColor(), Color(0.5f, 0.25f, 0.0f, 1.0f));
    EXPECT_EQ(Variant(5).GetVector3(), Vector3::ZERO);
    // A longer vector is not cut down: (1, 2, 3) reads as (0, 0) and not as (1, 2).
    EXPECT_EQ(Variant(Vector3(1.0f, 2.0f, 3.0f)).GetVector2(), Vector2::ZERO);
    EXPECT_EQ(Variant(3).GetString(), String::EMPTY);
    EXPECT_TRUE(Variant(3).GetBuffer().empty());
    EXPECT_EQ(Variant(3).GetQuaternion(), Quaternion::IDENTITY);

    const VariantBuffer bytes = {1, 2, 255};
    EXPECT_EQ(Variant(bytes).GetBuffer(), bytes);
    int target = 0;
    EXPECT_EQ(Variant(static_cast<void*>(&target)).GetVoidPtr(), &target);
    EXPECT_EQ(Variant(IntVector2(3, -4)).GetIntVector2(), IntVector2(3, -4));
}

TEST(VariantTest, PointerIsAWeakReference)
{
    struct Counted : RefCounted
    {
    };
    // A unique_ptr owns the object, so its reference count stays at zero unless the variant adds
    // to it, and the test decides when it dies.
    auto owned = std::make_unique<Counted>();
    Variant value(owned.get());
    Variant copy = value;
    EXPECT_EQ(value.GetType(), VAR_PTR);
    EXPECT_EQ(value.GetPtr(), owned.get());
    EXPECT_EQ(owned->Refs(), 0);
    owned.reset();
    EXPECT_EQ(value.GetPtr(), nullptr);
    EXPECT_EQ(copy.GetPtr(), nullptr);
    // The type tag outlives the object, so a caller must test the pointer for null and cannot rely
    // on the type.
    EXPECT_EQ(value.GetType(), VAR_PTR);

    SharedPtr<Counted> shared(new Counted());
    Variant fromShared(shared);
    // This drops the only strong reference. If the variant held one too, the object would survive
    // and the next check would fail.
    shared.Reset();
    EXPECT_EQ(fromShared.GetPtr(), nullptr);
}

TEST(VariantTest, ContainersNestAndCopyDeeply)
{
    VariantMap inner;
    inner[StringHash("Key")] = 3;
    VariantMap outer;
    outer["Inner"] = inner;
    outer["List"] = VariantVector{Variant(1), Variant("two")};

    // Writing into the copy's map must not reach the original: afterwards "Inner" is 4 in the copy
    // and still a map holding 3 in outer.
    Variant copy = Variant(outer);
    (*copy.GetVariantMapPtr())["Inner"] = 4;
    EXPECT_EQ(outer["Inner"].GetVariantMap().at("Key").GetInt(), 3);
    EXPECT_EQ(copy.GetVariantMap().at("Inner").GetInt(), 4);
    EXPECT_EQ(outer["List"].GetVariantVector().at(1).GetString(), "two");
    // Two separately built variants are equal because maps compare by content.
    EXPECT_EQ(Variant(outer), Variant(outer));
    EXPECT_NE(Variant(outer), copy);
    EXPECT_TRUE(Variant(5).GetVariantMap().empty());
    EXPECT_EQ(outer.count("Missing"), 0u);
}

TEST(VariantTest, ToStringForms)
{
    // Whole floats are written without a decimal point, and a quaternion starts with w, so
    // identity is "1 0 0 0". An empty value and an empty map both give empty text, so the text
    // alone does not tell them apart.
    const struct
    {
        Variant value;
        const char* text;
    } cases[] = {
        {Variant(), ""},
        {Variant(42), "42"},
        {Variant(-3), "-3"},
        {Variant(1.5f), "1.5"},
        {Variant(0.1f), "0.1"},
        {Variant(2.25), "2.25"},
        {Variant(true), "true"},
        {Variant(false), "false"},
        {Variant("text"), "text"},
        {Variant(Vector2(1.0f, 2.5f)), "1 2.5"},
        {Variant(Vector3(1.0f, -2.0f, 0.5f)), "1 -2 0.5"},
        {Variant(Vector4(1.0f, 2.0f, 3.0f, 4.0f)), "1 2 3 4"},
        {Variant(Color(0.5f, 1.0f, 0.0f, 1.0f)), "0.5 1 0 1"},
        {Variant(Quaternion::IDENTITY), "1 0 0 0"},
        {Variant(IntVector2(3, -4)), "3 -4"},
        {Variant(IntRect(1, 2, 3, 4)), "1 2 3 4"},
        {Variant(VariantMap()), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToString(), c.text) << c.value.GetTypeName().CString();
}

TEST(VariantTest, FromStringParsesByType)
{
    // The type can be given by name or by enum value.
    EXPECT_EQ(Variant("Vector3", "1 2 3").GetVector3(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Variant(VAR_INT, "17").GetInt(), 17);
    EXPECT_EQ(Variant(VAR_BOOL, "true").GetBool(), true);
    // With three numbers the missing alpha becomes 1.
    EXPECT_EQ(Variant(VAR_COLOR, "0.5 0.5 0.5").GetColor(), Color(0.5f, 0.5f, 0.5f, 1.0f));
    // An unknown type name yields an empty value, not an error.
    EXPECT_EQ(Variant("Nonsense", "1").GetType(), VAR_NONE);
}

}
