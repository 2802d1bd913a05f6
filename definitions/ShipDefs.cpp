/*
 * Reads the ship file and the map list into two global lists. Both loaders use ReadTopElement to
 * parse the file and find its top element, then add to the end of their list. Neither clears it
 * first, so loading a file twice doubles its entries.
 */
#include "definitions/ShipDefs.h"

#include "definitions/GameXml.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <exception>

namespace pt = boost::property_tree;

std::vector<std::unique_ptr<ShipDef>> shipCatalog;
std::vector<std::string> mapList;

namespace
{

// The returned pointer leads into tree, which the caller must keep alive while using it. A read
// that throws and a missing element both give null.
const pt::ptree* ReadTopElement(const std::string& path, const char* name, pt::ptree& tree)
{
    try
    {
        ReadGameXml(path, tree);
        return &tree.get_child(name);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

}

// Plain text needs no conversion, so no value is rejected; repeated fen elements add up, other
// repeats overwrite.
bool ParseShipDef(const pt::ptree& entry, std::unique_ptr<ShipDef>& slot)
{
    slot = std::make_unique<ShipDef>();
    ShipDef& def = *slot;
    for (const auto& child : entry)
    {
        const std::string& key = child.first;
        const std::string& text = child.second.data();
        if (key == "id")
            def.id = text;
        else if (key == "caption")
            def.caption = text;
        else if (key == "description")
            def.description = text;
        else if (key == "icon")
            def.icon = text;
        else if (key == "fen")
            def.fen.push_back(text);
    }
    return true;
}

bool LoadShipDefs(const std::string& path)
{
    pt::ptree tree;
    const pt::ptree* ships = ReadTopElement(path, "ships", tree);
    if (!ships)
        return false;

    for (const auto& child : *ships)
    {
        try
        {
            std::unique_ptr<ShipDef> slot;
            if (ParseShipDef(child.second, slot))
                shipCatalog.push_back(std::move(slot));
        }
        catch (const std::exception&)
        {
        }
    }
    return true;
}

bool LoadMapList(const std::string& path)
{
    pt::ptree tree;
    const pt::ptree* maps = ReadTopElement(path, "maps", tree);
    if (!maps)
        return false;

    for (const auto& entry : *maps)
    {
        try
        {
            for (const auto& child : entry.second)
            {
                // An entry with several id elements adds each of them, and one without an id adds
                // nothing.
                if (child.first == "id")
                    mapList.push_back(child.second.data());
            }
        }
        catch (const std::exception&)
        {
        }
    }
    return true;
}
