#pragma once

#include "engine/core/Str.h"
#include "engine/core/Variant.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <pugixml.hpp>

namespace Urho3D
{

class XMLFile;
class XPathResultSet;

/// A handle to one element of an XMLFile's document; null when it refers to nothing.
/// Valid while the file and the element exist.
class XMLElement
{
public:
    XMLElement() = default;
    XMLElement(XMLFile* file, pugi::xml_node_struct* node) : file_(file), node_(node) {}

    XMLElement CreateChild(const String& name);
    XMLElement GetOrCreateChild(const String& name);
    /// Moves the element here, or copies it.
    bool AppendChild(XMLElement element, bool asCopy = false);
    bool Remove();
    bool RemoveChild(const XMLElement& element);
    bool RemoveChild(const String& name);
    /// All children of that name, or all children when the name is empty.
    bool RemoveChildren(const String& name = String::EMPTY);
    bool RemoveAttribute(const String& name);

    XMLElement SelectSingle(const String& query) const;
    XPathResultSet Select(const String& query) const;

    /// Replaces the element's text.
    bool SetValue(const String& value);
    bool SetAttribute(const String& name, const String& value);
    bool SetBool(const String& name, bool value);
    bool SetInt(const String& name, int value);
    bool SetUInt(const String& name, unsigned value);
    bool SetInt64(const String& name, long long value);
    bool SetFloat(const String& name, float value);
    bool SetDouble(const String& name, double value);
    bool SetVector2(const String& name, const Vector2& value);
    bool SetVector3(const String& name, const Vector3& value);
    bool SetVector4(const String& name, const Vector4& value);
    bool SetColor(const String& name, const Color& value);
    bool SetQuaternion(const String& name, const Quaternion& value);
    bool SetIntVector2(const String& name, const IntVector2& value);
    bool SetIntRect(const String& name, const IntRect& value);
    bool SetRect(const String& name, const Rect& value);
    bool SetString(const String& name, const String& value) { return SetAttribute(name, value); }
    bool SetResourceRef(const ResourceRef& value);
    /// "type" and "value" attributes.
    bool SetVariant(const Variant& value);
    bool SetVariantValue(const Variant& value);

    bool IsNull() const { return node_ == nullptr; }
    bool NotNull() const { return node_ != nullptr; }
    explicit operator bool() const { return NotNull(); }
    String GetName() const;
    bool HasChild(const String& name) const;
    /// First child of that name; any name when empty.
    XMLElement GetChild(const String& name = String::EMPTY) const;
    /// Next sibling of that name; any name when empty.
    XMLElement GetNext(const String& name = String::EMPTY) const;
    XMLElement GetParent() const;
    unsigned GetNumAttributes() const;
    bool HasAttribute(const String& name) const;
    /// The element's text as written, without trimming.
    String GetValue() const;
    /// Empty when missing.
    String GetAttribute(const String& name = String::EMPTY) const;
    String GetAttributeLower(const String& name) const { return GetAttribute(name).ToLower(); }
    String GetAttributeUpper(const String& name) const { return GetAttribute(name).ToUpper(); }
    StringVector GetAttributeNames() const;
    bool GetBool(const String& name) const;
    int GetInt(const String& name) const;
    unsigned GetUInt(const String& name) const;
    long long GetInt64(const String& name) const;
    float GetFloat(const String& name) const;
    double GetDouble(const String& name) const;
    Vector2 GetVector2(const String& name) const;
    Vector3 GetVector3(const String& name) const;
    Vector4 GetVector4(const String& name) const;
    Color GetColor(const String& name) const;
    Quaternion GetQuaternion(const String& name) const;
    IntVector2 GetIntVector2(const String& name) const;
    IntRect GetIntRect(const String& name) const;
    Rect GetRect(const String& name) const;
    /// "Type;name" in the "value" attribute.
    ResourceRef GetResourceRef() const;
    /// From the "type" and "value" attributes.
    Variant GetVariant() const;
    Variant GetVariantValue(VariantType type) const;

    XMLFile* GetFile() const { return file_; }
    pugi::xml_node_struct* GetNode() const { return node_; }

    static const XMLElement EMPTY;

private:
    pugi::xml_node Node() const { return pugi::xml_node(node_); }

    XMLFile* file_{};
    pugi::xml_node_struct* node_{};
};

}
