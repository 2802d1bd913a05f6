#pragma once

#include "engine/resource/XMLElement.h"

#include <memory>

namespace Urho3D
{

/// Result of an XPath query. An attribute result gives the element that holds the attribute.
class XPathResultSet
{
public:
    XPathResultSet() = default;
    XPathResultSet(XMLFile* file, const pugi::xpath_node_set& resultSet);

    XMLElement operator[](unsigned index) const;
    XMLElement FirstResult() const { return (*this)[0]; }
    unsigned Size() const;
    bool Empty() const { return Size() == 0; }

private:
    XMLFile* file_{};
    std::shared_ptr<pugi::xpath_node_set> resultSet_;
};

}
