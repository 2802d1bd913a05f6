/*
 * Loads, saves and patches an XML document owned by the resource. Loading parses into a new
 * pugixml document and swaps it in only on success, so a failed load keeps the old content.
 * Elements are handed out as XMLElement handles that point into the current document, so a
 * successful load or CreateRoot invalidates earlier ones. Patch runs the operations under a patch
 * root in order: an operation selects its target by XPath and goes on to PatchAdd, PatchReplace or
 * PatchRemove. A failed operation is logged and the next one still runs.
 */
#include "engine/resource/XMLFile.h"

#include "engine/core/Context.h"
#include "engine/io/Deserializer.h"
#include "engine/io/Log.h"
#include "engine/io/Serializer.h"

#include <exception>
#include <string>
#include <vector>

namespace Urho3D
{

namespace
{

// Passes pugixml's output on to a Serializer. pugixml calls write once per chunk and takes no
// result back, so a short write is remembered in success_ for Save to return.
class XMLWriter : public pugi::xml_writer
{
public:
    explicit XMLWriter(Serializer& dest) : dest_(dest) {}

    void write(const void* data, size_t size) override
    {
        if (dest_.Write(data, static_cast<unsigned>(size)) != size)
            success_ = false;
    }

    Serializer& dest_;
    bool success_{true};
};

bool IsText(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

/// Text and CDATA of a patch operation, which is the value it gives to an attribute or a text node.
std::string PatchText(const pugi::xml_node& patch)
{
    std::string text;
    for (pugi::xml_node child = patch.first_child(); child; child = child.next_sibling())
    {
        if (IsText(child))
            text += child.value();
    }
    return text;
}

}

// The document exists from the start, so CreateRoot and Patch work on a file that was never
// loaded.
XMLFile::XMLFile(Context* context) :
    Resource(context),
    document_(std::make_unique<pugi::xml_document>())
{
}

XMLFile::~XMLFile() = default;

void XMLFile::RegisterObject(Context* context)
{
    context->RegisterFactory<XMLFile>();
}

bool XMLFile::BeginLoad(Deserializer& source)
{
    // Reads from the current position to the end: a source of 100 bytes at position 20 gives 80.
    unsigned dataSize = source.GetSize() - source.GetPosition();
    std::vector<char> buffer(dataSize);
    if (dataSize && source.Read(buffer.data(), dataSize) != dataSize)
    {
        URHO3D_LOGERROR("Could not read XML data from " + source.GetName());
        return false;
    }

    auto document = std::make_unique<pugi::xml_document>();
    // load_buffer works on its own copy, so the local buffer may go away afterwards. With no data
    // the parse fails, so an empty file is an error.
    pugi::xml_parse_result result = document->load_buffer(buffer.data(), buffer.size());
    if (!result || !document->document_element())
    {
        URHO3D_LOGERROR("Could not parse XML data from " + source.GetName() + ": " + result.description());
        return false;
    }
    // Frees the old document, and with it the nodes behind existing XMLElement handles.
    document_ = std::move(document);
    // Counts the bytes of source text, not the size of the parsed tree.
    SetMemoryUse(dataSize);
    return true;
}

bool XMLFile::Save(Serializer& dest) const
{
    return Save(dest, "\t");
}

bool XMLFile::Save(Serializer& dest, const String& indentation) const
{
    XMLWriter writer(dest);
    document_->save(writer, indentation.CString());
    return writer.success_;
}

// Parses as BeginLoad does, and keeps the old document on failure. An empty string returns false
// without a log entry.
bool XMLFile::FromString(const String& source)
{
    if (source.Empty())
        return false;
    auto document = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result result = document->load_buffer(source.CString(), source.Length());
    if (!result || !document->document_element())
    {
        URHO3D_LOGERROR(String("Could not parse XML data from string: ") + result.description());
        return false;
    }
    document_ = std::move(document);
    SetMemoryUse(source.Length());
    return true;
}

String XMLFile::ToString(const String& indentation) const
{
    // pugixml delivers the text in chunks, which are appended until save returns.
    struct StringWriter : pugi::xml_writer
    {
        void write(const void* data, size_t size) override { text_.append(static_cast<const char*>(data), size); }
        std::string text_;
    } writer;
    document_->save(writer, indentation.CString());
    return String(writer.text_);
}

XMLElement XMLFile::CreateRoot(const String& name)
{
    // Drops the whole document, including anything beside the root, so earlier element handles
    // become invalid.
    document_->reset();
    return XMLElement(this, document_->append_child(name.CString()).internal_object());
}

XMLElement XMLFile::GetOrCreateRoot(const String& name)
{
    XMLElement root = GetRoot(name);
    if (root.NotNull())
        return root;
    // Reached when there is no root or its name differs. Asking again for any name tells the two
    // apart, so the warning appears only when content is about to be lost.
    root = GetRoot();
    if (root.NotNull())
        URHO3D_LOGWARNING("XMLFile already has root " + root.GetName() + ", deleting it and creating root " + name);
    return CreateRoot(name);
}

XMLElement XMLFile::GetRoot(const String& name)
{
    // Takes the first element at the top level, skipping a declaration or comments before it.
    pugi::xml_node root = document_->document_element();
    if (root.empty())
        return XMLElement();
    if (!name.Empty() && name != root.name())
        return XMLElement();
    return XMLElement(this, root.internal_object());
}

// A null file, or one without a root element, leaves this document unchanged.
void XMLFile::Patch(XMLFile* patchFile)
{
    if (!patchFile)
        return;
    Patch(patchFile->GetRoot());
}

void XMLFile::Patch(XMLElement patchElement)
{
    pugi::xml_node root(patchElement.GetNode());
    if (root.empty())
        return;

    // Order matters: an operation selects from the document as the ones before it left it.
    for (pugi::xml_node operation = root.first_child(); operation; operation = operation.next_sibling())
    {
        if (operation.type() != pugi::node_element)
            continue;
        pugi::xml_attribute sel = operation.attribute("sel");
        if (sel.empty())
        {
            URHO3D_LOGERROR("XML patch operation without a sel attribute");
            continue;
        }

        // Declared outside the try block because the result is used after it.
        pugi::xpath_node original;
        try
        {
            // Selection starts at the document, so a path such as "/scene/node/@id" begins with
            // the root element. Only the first match in document order is patched.
            original = document_->select_node(sel.value());
        }
        catch (const std::exception& e)
        {
            URHO3D_LOGERROR(String("XML patch has a bad selection ") + sel.value() + ": " + e.what());
            continue;
        }
        if (!original)
        {
            URHO3D_LOGERROR(String("XML patch selection matches nothing: ") + sel.value());
            continue;
        }

        String operationName(operation.name());
        if (operationName == "add")
            PatchAdd(operation, original);
        else if (operationName == "replace")
            PatchReplace(operation, original);
        else if (operationName == "remove")
            PatchRemove(original);
        else
            URHO3D_LOGERROR("XML patch operations are 'add', 'replace' and 'remove', not " + operationName);
    }
}

void XMLFile::PatchAdd(const pugi::xml_node& patch, const pugi::xpath_node& original) const
{
    if (original.attribute())
    {
        URHO3D_LOGERROR(String("XML patch add needs an element, but attribute ") + original.attribute().name() +
            " was selected");
        return;
    }

    // A type such as "@speed" asks for an attribute; otherwise the operation's children are added
    // as nodes.
    String type(patch.attribute("type").value());
    if (type.StartsWith("@"))
        AddAttribute(patch, original);
    else
        AddNode(patch, original);
}

void XMLFile::AddNode(const pugi::xml_node& patch, const pugi::xpath_node& original) const
{
    pugi::xml_node target = original.node();
    String pos(patch.attribute("pos").value());
    // "before" and "after" place nodes in the target's parent; "prepend" and any other value,
    // including none, place them inside the target.
    bool asSibling = pos == "before" || pos == "after";
    if (asSibling && !target.parent())
    {
        URHO3D_LOGERROR("XML patch add cannot place a node beside the document root");
        return;
    }
    if (!asSibling && target.type() != pugi::node_element && target.type() != pugi::node_document)
    {
        URHO3D_LOGERROR("XML patch add needs an element to add into");
        return;
    }

    // Insertion happens one child at a time; the anchor moves so the children keep their order.
    pugi::xml_node anchor;
    // For "prepend" the anchor is the old first child and stays put: adding A and B to a target
    // holding X gives A X, then A B X. It is null for an empty target, where appending gives the
    // same order.
    if (pos == "prepend")
        anchor = target.first_child();
    else if (pos == "before")
        anchor = target;
    // For "after" the reference node has to advance. Inserting A and B after T gives T A, then T A
    // B; with a fixed reference B would land before A.
    pugi::xml_node previous = pos == "after" ? target : pugi::xml_node();

    for (pugi::xml_node child = patch.first_child(); child; child = child.next_sibling())
    {
        pugi::xml_node inserted;
        if (pos == "after")
        {
            inserted = target.parent().insert_copy_after(child, previous);
            previous = inserted;
        }
        else if (pos == "before")
            inserted = target.parent().insert_copy_before(child, anchor);
        else if (pos == "prepend")
            inserted = anchor ? target.insert_copy_before(child, anchor) : target.append_copy(child);
        else
            inserted = target.append_copy(child);

        // Adjoining text merges, as if it had been written as one piece.
        if (inserted && inserted.type() == pugi::node_pcdata)
        {
            // With target text "foo" and pos "after", adding " bar" changes the target to "foo
            // bar" and leaves no second text node. CDATA is not merged.
            pugi::xml_node before = inserted.previous_sibling();
            if (before.type() == pugi::node_pcdata)
            {
                std::string merged = std::string(before.value()) + inserted.value();
                before.set_value(merged.c_str());
                inserted.parent().remove_child(inserted);
                inserted = before;
                // The inserted node was just removed, so the next child has to follow the node
                // that took its text.
                if (pos == "after")
                    previous = before;
            }
        }
    }
}

void XMLFile::AddAttribute(const pugi::xml_node& patch, const pugi::xpath_node& original) const
{
    pugi::xml_node target = original.node();
    if (target.type() != pugi::node_element)
    {
        URHO3D_LOGERROR("XML patch can only add an attribute to an element");
        return;
    }
    // PatchAdd has checked for the leading "@", so there is a character to cut: "@speed" gives
    // "speed", and "@" alone gives the empty name rejected below.
    std::string name = std::string(patch.attribute("type").value()).substr(1);
    if (name.empty())
    {
        URHO3D_LOGERROR("XML patch add of an attribute without a name");
        return;
    }
    // An add does not overwrite; changing an existing attribute takes a replace that selects it.
    if (!target.attribute(name.c_str()).empty())
    {
        URHO3D_LOGERROR("XML patch add of attribute " + String(name) + " which already exists");
        return;
    }
    target.append_attribute(name.c_str()).set_value(PatchText(patch).c_str());
}

// What was selected decides what is taken from the patch: an attribute or text node gets the
// operation's text, anything else gives way to its first child element.
void XMLFile::PatchReplace(const pugi::xml_node& patch, const pugi::xpath_node& original) const
{
    if (original.attribute())
    {
        pugi::xml_attribute attribute = original.attribute();
        attribute.set_value(PatchText(patch).c_str());
        return;
    }

    pugi::xml_node target = original.node();
    if (IsText(target))
    {
        target.set_value(PatchText(patch).c_str());
        return;
    }

    pugi::xml_node replacement;
    for (pugi::xml_node child = patch.first_child(); child && !replacement; child = child.next_sibling())
    {
        if (child.type() == pugi::node_element)
            replacement = child;
    }
    // The document node has no parent, so selecting it ends in the error below.
    pugi::xml_node parent = target.parent();
    if (!replacement || !parent)
    {
        URHO3D_LOGERROR("XML patch replace of an element needs one element to put in its place");
        return;
    }
    // The copy goes in while the target still marks the place; removing the target first would
    // lose the position among its siblings.
    parent.insert_copy_before(replacement, target);
    parent.remove_child(target);
}

void XMLFile::PatchRemove(const pugi::xpath_node& original) const
{
    if (original.attribute())
    {
        // For an attribute match, parent() is the element that owns it.
        original.parent().remove_attribute(original.attribute());
        return;
    }
    pugi::xml_node target = original.node();
    pugi::xml_node parent = target.parent();
    if (!parent)
    {
        URHO3D_LOGERROR("XML patch cannot remove the document itself");
        return;
    }
    // Text left on both sides of a removed node joins up again.
    pugi::xml_node before = target.previous_sibling();
    // Both neighbours are taken before the removal, which destroys the target and its sibling
    // links.
    pugi::xml_node after = target.next_sibling();
    parent.remove_child(target);
    if (before.type() == pugi::node_pcdata && after.type() == pugi::node_pcdata)
    {
        // Removing b from "one<b/>two" leaves a single text node "onetwo". The earlier node takes
        // the text and the later one goes.
        std::string merged = std::string(before.value()) + after.value();
        before.set_value(merged.c_str());
        parent.remove_child(after);
    }
}

}
