/*
 * Fills the global ship and map lists from XML files. Both loaders append, so loading a file twice
 * adds its entries twice, and both return false only when ReadGameFile gives no root element. An
 * exception while an entry is read is logged, and the loop goes on with the next one.
 */
#include "definitions/ShipDefs.h"

#include "definitions/GameXml.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <exception>

namespace pt = boost::property_tree;

std::vector<std::unique_ptr<ShipDef>> shipCatalog;
std::vector<std::string> mapList;

bool ParseShipDef(const pt::ptree& entry, std::unique_ptr<ShipDef>& slot)
{
    slot = std::make_unique<ShipDef>();
    ShipDef& def = *slot;
    // A repeated "fen" adds to the list, while for the other names the last one wins.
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
    const pt::ptree* ships = ReadGameFile(path, "ships", tree);
    if (!ships)
        return false;

    int position = 0;
    for (const auto& child : *ships)
    {
        position += IsXmlElement(child.first) ? 1 : 0;
        try
        {
            // Already destroyed when the handler runs, so the warning there names the entry by
            // element and position alone.
            std::unique_ptr<ShipDef> slot;
            if (ParseShipDef(child.second, slot))
                shipCatalog.push_back(std::move(slot));
        }
        catch (const std::exception& error)
        {
            WarnSkippedEntry(path, GameEntryName(child.first, position, ""), error.what());
        }
    }
    return true;
}

bool LoadMapList(const std::string& path)
{
    pt::ptree tree;
    const pt::ptree* maps = ReadGameFile(path, "maps", tree);
    if (!maps)
        return false;

    // The list may already hold ids from an earlier call, so only its growth shows whether this
    // file named a map.
    const std::size_t before = mapList.size();
    int position = 0;
    for (const auto& entry : *maps)
    {
        if (!IsXmlElement(entry.first))
            continue;
        ++position;
        bool named = false;
        try
        {
            for (const auto& child : entry.second)
            {
                if (child.first == "id")
                {
                    // An entry with two ids adds two maps.
                    mapList.push_back(child.second.data());
                    named = true;
                }
            }
        }
        catch (const std::exception& error)
        {
            WarnSkippedEntry(path, GameEntryName(entry.first, position, ""), error.what());
            continue;
        }
        if (!named)
            WarnSkippedEntry(path, GameEntryName(entry.first, position, ""), "it has no \"id\"");
    }
    if (mapList.size() == before)
        WarnGameFile(path, "lists no map: the battle has nothing to play");
    return true;
}
