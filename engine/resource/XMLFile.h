#pragma once

#include "engine/resource/Resource.h"
#include "engine/resource/XMLElement.h"

#include <memory>

namespace Urho3D
{

/// An XML document resource.
class XMLFile : public Resource
{
    URHO3D_OBJECT(XMLFile, Resource);

public:
    explicit XMLFile(Context* context);
    ~XMLFile() override;

    static void RegisterObject(Context* context);

    bool BeginLoad(Deserializer& source) override;
    bool Save(Serializer& dest) const override;
    bool Save(Serializer& dest, const String& indentation) const;

    /// Replaces the document; a text that does not parse leaves it as it was.
    bool FromString(const String& source);
    String ToString(const String& indentation = "\t") const;

    /// Replaces the document with an empty one holding this root.
    XMLElement CreateRoot(const String& name);
    XMLElement GetOrCreateRoot(const String& name);
    /// The root element; null when there is none or its name differs from a given name.
    XMLElement GetRoot(const String& name = String::EMPTY);

    pugi::xml_document* GetDocument() const { return document_.get(); }

    /// Applies an XML patch (root "patch" with "add", "replace" and "remove" operations, each selecting
    /// its target by the XPath in "sel") to this document, in document order.
    void Patch(XMLFile* patchFile);
    void Patch(XMLElement patchElement);

private:
    void PatchAdd(const pugi::xml_node& patch, const pugi::xpath_node& original) const;
    void PatchReplace(const pugi::xml_node& patch, const pugi::xpath_node& original) const;
    void PatchRemove(const pugi::xpath_node& original) const;
    void AddNode(const pugi::xml_node& patch, const pugi::xpath_node& original) const;
    void AddAttribute(const pugi::xml_node& patch, const pugi::xpath_node& original) const;

    std::unique_ptr<pugi::xml_document> document_;
};

}
