/*
 * Reads and edits one element of a pugixml tree through a light handle made of two pointers, the
 * file and the node. Node access is guarded by a null check, so a lookup that finds nothing can be
 * chained into the next call. Typed setters turn their value into a string and end in
 * SetAttribute; typed getters fetch the string with GetAttribute and parse it. Edits act on the
 * shared document at once, so other handles to the same nodes see them.
 */
#include "engine/resource/XMLElement.h"

#include "engine/core/Context.h"
#include "engine/core/StringUtils.h"
#include "engine/resource/XMLFile.h"
#include "engine/resource/XPathResultSet.h"

#include <exception>

namespace Urho3D
{

// Both pointers keep their null defaults, so it tests false and lookups on it give null handles
// again.
const XMLElement XMLElement::EMPTY;

// Appends a new child even when one of the same name exists; GetOrCreateChild avoids the second
// one.
XMLElement XMLElement::CreateChild(const String& name)
{
    if (!node_)
        return XMLElement();
    return XMLElement(file_, Node().append_child(name.CString()).internal_object());
}

// An empty name matches the first child element of any name, so a child is then created only if
// there are no child elements.
XMLElement XMLElement::GetOrCreateChild(const String& name)
{
    XMLElement child = GetChild(name);
    return child ? child : CreateChild(name);
}

bool XMLElement::AppendChild(XMLElement element, bool asCopy)
{
    if (!node_ || !element.node_)
        return false;
    // pugixml moves a node only within its own document and not into its own subtree, so an
    // element of another file has to be copied. A refused move gives an empty node, and so false.
    pugi::xml_node result = asCopy ? Node().append_copy(element.Node()) : Node().append_move(element.Node());
    return !result.empty();
}

// Removal goes through the parent element. For the root element GetParent gives a null handle, so
// the call returns false and the root stays.
bool XMLElement::Remove()
{
    return GetParent().RemoveChild(*this);
}

bool XMLElement::RemoveChild(const XMLElement& element)
{
    if (!node_ || !element.node_)
        return false;
    // pugixml returns false unless the element is a direct child of this node. On success the node
    // and its subtree are destroyed, so handles to them must not be used again.
    return Node().remove_child(element.Node());
}

bool XMLElement::RemoveChild(const String& name)
{
    if (!node_)
        return false;
    return Node().remove_child(name.CString());
}

bool XMLElement::RemoveChildren(const String& name)
{
    if (!node_)
        return false;
    pugi::xml_node node = Node();
    bool removed = false;
    for (pugi::xml_node child = node.first_child(); child;)
    {
        // Fetched before the removal, because remove_child destroys the child together with its
        // sibling links.
        pugi::xml_node next = child.next_sibling();
        // Text and comments stay, even when the name is empty.
        if (child.type() == pugi::node_element && (name.Empty() || name == child.name()))
        {
            node.remove_child(child);
            removed = true;
        }
        child = next;
    }
    return removed;
}

bool XMLElement::RemoveAttribute(const String& name)
{
    if (!node_)
        return false;
    return Node().remove_attribute(name.CString());
}

XMLElement XMLElement::SelectSingle(const String& query) const
{
    if (!node_)
        return XMLElement();
    try
    {
        // A relative query starts from this element. pugixml throws on a query it cannot parse;
        // the handler turns that into a null handle, the same result as no match.
        pugi::xpath_node result = Node().select_node(query.CString());
        // A handle cannot hold an attribute, so a match such as "item/@id" gives the item element
        // that owns it.
        pugi::xml_node node = result.attribute() ? result.parent() : result.node();
        return XMLElement(file_, node.internal_object());
    }
    catch (const std::exception&)
    {
        return XMLElement();
    }
}

XPathResultSet XMLElement::Select(const String& query) const
{
    if (!node_)
        return XPathResultSet();
    try
    {
        return XPathResultSet(file_, Node().select_nodes(query.CString()));
    }
    catch (const std::exception&)
    {
        return XPathResultSet();
    }
}

bool XMLElement::SetValue(const String& value)
{
    if (!node_)
        return false;
    pugi::xml_node node = Node();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    {
        // Writing into the existing node keeps a CDATA section as CDATA and leaves child elements
        // where they are.
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return child.set_value(value.CString());
    }
    // An element without text gets a new text node after its other children.
    return node.append_child(pugi::node_pcdata).set_value(value.CString());
}

bool XMLElement::SetAttribute(const String& name, const String& value)
{
    if (!node_ || name.Empty())
        return false;
    pugi::xml_node node = Node();
    // append_attribute does not look for an existing name, so without this lookup a second call
    // would make a duplicate attribute.
    pugi::xml_attribute attribute = node.attribute(name.CString());
    if (attribute.empty())
        attribute = node.append_attribute(name.CString());
    return attribute.set_value(value.CString());
}

// The typed setters rely on SetAttribute for the checks, so they too return false on a null handle
// or an empty name.
bool XMLElement::SetBool(const String& name, bool value) { return SetAttribute(name, String(value)); }
bool XMLElement::SetInt(const String& name, int value) { return SetAttribute(name, String(value)); }
bool XMLElement::SetUInt(const String& name, unsigned value) { return SetAttribute(name, String(value)); }
bool XMLElement::SetInt64(const String& name, long long value) { return SetAttribute(name, String(value)); }
bool XMLElement::SetFloat(const String& name, float value) { return SetAttribute(name, String(value)); }
bool XMLElement::SetDouble(const String& name, double value) { return SetAttribute(name, String(value)); }
bool XMLElement::SetVector2(const String& name, const Vector2& value) { return SetAttribute(name, value.ToString()); }
bool XMLElement::SetVector3(const String& name, const Vector3& value) { return SetAttribute(name, value.ToString()); }
bool XMLElement::SetVector4(const String& name, const Vector4& value) { return SetAttribute(name, value.ToString()); }
bool XMLElement::SetColor(const String& name, const Color& value) { return SetAttribute(name, value.ToString()); }
bool XMLElement::SetQuaternion(const String& name, const Quaternion& value) { return SetAttribute(name, value.ToString()); }
bool XMLElement::SetIntVector2(const String& name, const IntVector2& value) { return SetAttribute(name, value.ToString()); }
bool XMLElement::SetIntRect(const String& name, const IntRect& value) { return SetAttribute(name, value.ToString()); }
bool XMLElement::SetRect(const String& name, const Rect& value) { return SetAttribute(name, value.ToString()); }

// Stores the type by name, which takes the file's Context to look up from the hash. Type Texture2D
// with name "Stone.png" becomes "Texture2D;Stone.png".
bool XMLElement::SetResourceRef(const ResourceRef& value)
{
    if (!file_ || !file_->GetContext())
        return false;
    return SetAttribute("value", file_->GetContext()->GetTypeName(value.type_) + ";" + value.name_);
}

bool XMLElement::SetVariant(const Variant& value)
{
    // The type goes first; if it cannot be written, as on a null handle, no value is attempted.
    if (!SetAttribute("type", Variant::GetTypeName(value.GetType())))
        return false;
    return SetVariantValue(value);
}

bool XMLElement::SetVariantValue(const Variant& value)
{
    if (value.GetType() == VAR_RESOURCEREF)
        return SetResourceRef(value.GetResourceRef());
    return SetAttribute("value", value.ToString());
}

String XMLElement::GetName() const
{
    return node_ ? String(Node().name()) : String();
}

bool XMLElement::HasChild(const String& name) const
{
    return node_ && !Node().child(name.CString()).empty();
}

XMLElement XMLElement::GetChild(const String& name) const
{
    if (!node_)
        return XMLElement();
    pugi::xml_node node = Node();
    pugi::xml_node child = name.Empty() ? node.first_child() : node.child(name.CString());
    // Processing instructions have names too, so even a match by name may not be an element and
    // the search goes on.
    while (child && child.type() != pugi::node_element)
        child = name.Empty() ? child.next_sibling() : child.next_sibling(name.CString());
    return XMLElement(file_, child.internal_object());
}

// Searches forward only, so repeated calls with one name visit the matching siblings in document
// order and end with a null handle.
XMLElement XMLElement::GetNext(const String& name) const
{
    if (!node_)
        return XMLElement();
    pugi::xml_node node = Node();
    pugi::xml_node next = name.Empty() ? node.next_sibling() : node.next_sibling(name.CString());
    while (next && next.type() != pugi::node_element)
        next = name.Empty() ? next.next_sibling() : next.next_sibling(name.CString());
    return XMLElement(file_, next.internal_object());
}

XMLElement XMLElement::GetParent() const
{
    if (!node_)
        return XMLElement();
    pugi::xml_node parent = Node().parent();
    // The root element's parent is the document node, which is not an element, so walking upwards
    // ends there with a null handle.
    if (parent.type() != pugi::node_element)
        return XMLElement();
    return XMLElement(file_, parent.internal_object());
}

unsigned XMLElement::GetNumAttributes() const
{
    unsigned count = 0;
    if (node_)
    {
        for (pugi::xml_attribute attribute = Node().first_attribute(); attribute; attribute = attribute.next_attribute())
            ++count;
    }
    return count;
}

// Tells a missing attribute from an empty one; GetAttribute returns an empty string for both.
bool XMLElement::HasAttribute(const String& name) const
{
    return node_ && !Node().attribute(name.CString()).empty();
}

String XMLElement::GetValue() const
{
    if (!node_)
        return String();
    // Text split up by child elements or CDATA is joined: "a<b/>c" gives "ac". Text inside the
    // child elements is not included.
    std::string text;
    for (pugi::xml_node child = Node().first_child(); child; child = child.next_sibling())
    {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    return String(text);
}

String XMLElement::GetAttribute(const String& name) const
{
    if (!node_)
        return String();
    pugi::xml_node node = Node();
    // An empty name picks the first attribute. A missing attribute is a null object whose value()
    // is "", so it needs no check.
    pugi::xml_attribute attribute = name.Empty() ? node.first_attribute() : node.attribute(name.CString());
    return String(attribute.value());
}

StringVector XMLElement::GetAttributeNames() const
{
    StringVector names;
    if (node_)
    {
        for (pugi::xml_attribute attribute = Node().first_attribute(); attribute; attribute = attribute.next_attribute())
            names.push_back(String(attribute.name()));
    }
    return names;
}

// For a missing attribute the typed getters parse an empty string; call HasAttribute first where
// that differs from a written value.
bool XMLElement::GetBool(const String& name) const { return ToBool(GetAttribute(name)); }
int XMLElement::GetInt(const String& name) const { return ToInt(GetAttribute(name)); }
unsigned XMLElement::GetUInt(const String& name) const { return ToUInt(GetAttribute(name)); }
long long XMLElement::GetInt64(const String& name) const { return ToInt64(GetAttribute(name)); }
float XMLElement::GetFloat(const String& name) const { return ToFloat(GetAttribute(name)); }
double XMLElement::GetDouble(const String& name) const { return ToDouble(GetAttribute(name)); }
Vector2 XMLElement::GetVector2(const String& name) const { return ToVector2(GetAttribute(name)); }
Vector3 XMLElement::GetVector3(const String& name) const { return ToVector3(GetAttribute(name)); }
Vector4 XMLElement::GetVector4(const String& name) const { return ToVector4(GetAttribute(name)); }
Color XMLElement::GetColor(const String& name) const { return ToColor(GetAttribute(name)); }
Quaternion XMLElement::GetQuaternion(const String& name) const { return ToQuaternion(GetAttribute(name)); }
IntVector2 XMLElement::GetIntVector2(const String& name) const { return ToIntVector2(GetAttribute(name)); }
IntRect XMLElement::GetIntRect(const String& name) const { return ToIntRect(GetAttribute(name)); }
Rect XMLElement::GetRect(const String& name) const { return ToRect(GetAttribute(name)); }

ResourceRef XMLElement::GetResourceRef() const
{
    ResourceRef ref;
    StringVector values = GetAttribute("value").Split(';');
    // "Texture2D;Stone.png" gives two parts, the type name to hash and the resource name. With any
    // other number of parts the reference stays default constructed.
    if (values.size() == 2)
    {
        ref.type_ = StringHash(values[0]);
        ref.name_ = values[1];
    }
    return ref;
}

Variant XMLElement::GetVariant() const
{
    return GetVariantValue(Variant::GetTypeFromName(GetAttribute("type")));
}

Variant XMLElement::GetVariantValue(VariantType type) const
{
    if (type == VAR_NONE)
        return Variant();
    // Mirrors SetVariantValue: a reference is stored as a type name and has to be hashed again on
    // reading.
    if (type == VAR_RESOURCEREF)
        return Variant(GetResourceRef());
    return Variant(type, GetAttribute("value"));
}

}
