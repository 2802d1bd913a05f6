/*
 * Keeps the matches of an XPath query, shared between copies of the set, and returns an empty
 * element for an index past the end.
 */
#include "engine/resource/XPathResultSet.h"

namespace Urho3D
{

XPathResultSet::XPathResultSet(XMLFile* file, const pugi::xpath_node_set& resultSet) :
    file_(file),
    resultSet_(std::make_shared<pugi::xpath_node_set>(resultSet))
{
    // Document order, so index 0 is the first match.
    resultSet_->sort();
}

XMLElement XPathResultSet::operator[](unsigned index) const
{
    if (!resultSet_ || index >= Size())
        return XMLElement();
    const pugi::xpath_node& result = (*resultSet_)[index];
    pugi::xml_node node = result.attribute() ? result.parent() : result.node();
    return XMLElement(file_, node.internal_object());
}

unsigned XPathResultSet::Size() const
{
    return resultSet_ ? static_cast<unsigned>(resultSet_->size()) : 0;
}

}
