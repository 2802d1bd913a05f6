/*
 * Turns the device XML into records at the end of `deviceCatalog` and finds them again by id.
 * LoadDeviceDefs hands each child of "devices" to ParseDeviceDef, which passes nested "ammo"
 * elements on to ParseAmmoDef. A number that does not convert comes back up as false with its
 * reason in `why`, and exceptions are caught per entry, so a bad entry costs only itself. Nothing
 * here empties the catalog, so loading a file twice appends its records twice.
 */
#include "definitions/DeviceDefs.h"

#include "definitions/GameXml.h"
#include "definitions/NumberText.h"

#include "engine/core/StringUtils.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <exception>

using namespace Urho3D;
namespace pt = boost::property_tree;

std::vector<std::unique_ptr<DeviceDef>> deviceCatalog;

namespace DeviceText
{

bool ReadReload(const std::string& text, Vector2& out)
{
    // Fewer than two numbers make ToVector2 return zero, which is the cue to try a single number:
    // "0.5 2" gives (0.5, 2) and "3" gives (3, 3). A written "0 0" takes that path too and still
    // ends as (0, 0). `out` changes only on success.
    Vector2 pair = ToVector2(text.c_str());
    if (pair == Vector2::ZERO)
    {
        float single = 0.0f;
        if (!NumberText::ReadFloat(text, single))
            return false;
        pair = Vector2(single, single);
    }
    out = pair;
    return true;
}

}

namespace
{

bool ParseAmmoDef(const pt::ptree& entry, AmmoDef& ammo, std::string* why)
{
    for (const auto& child : entry)
    {
        const std::string& key = child.first;
        const std::string& text = child.second.data();
        if (key == "id")
            ammo.id = text;
        else if (key == "vel")
        {
            if (!NumberText::ReadFloat(text, ammo.vel))
                return RefuseNotANumber(why, "ammo/" + key, text);
        }
        else if (key == "pos")
            ammo.pos = ToVector3(text.c_str());
        else if (key == "dir")
        {
            // A direction that gives no look rotation (the zero vector) leaves the shot unturned.
            Quaternion rotation = Quaternion::IDENTITY;
            rotation.FromLookRotation(ToVector3(text.c_str()), Vector3::UP);
            ammo.rotation = rotation;
        }
        else if (key == "rangle")
            ammo.rangle = ToVector3(text.c_str());
        else if (key == "len")
        {
            if (!NumberText::ReadFloat(text, ammo.len))
                return RefuseNotANumber(why, "ammo/" + key, text);
        }
    }
    return true;
}

}

bool ParseDeviceDef(const pt::ptree& entry, std::unique_ptr<DeviceDef>& slot, std::string* why)
{
    // The record is in `slot` before any value is read, so after a failure the caller can still
    // name the entry by its id, provided "id" came before the bad value.
    slot = std::make_unique<DeviceDef>();
    DeviceDef& def = *slot;

    for (const auto& child : entry)
    {
        const std::string& key = child.first;
        const std::string& text = child.second.data();
        if (key == "id")
            def.id = text;
        else if (key == "type")
            def.type = text;
        else if (key == "typesub")
            def.typesub = text;
        else if (key == "ammovel")
        {
            // Tells a written speed of 0 from a missing element, since both leave ammovel at 0.
            def.hasAmmovel = true;
            if (!NumberText::ReadFloat(text, def.ammovel))
                return RefuseNotANumber(why, key, text);
        }
        else if (key == "reload")
        {
            if (!DeviceText::ReadReload(text, def.reload))
                return RefuseNotANumber(why, key, text);
        }
        else if (key == "len")
        {
            if (!NumberText::ReadFloat(text, def.len))
                return RefuseNotANumber(why, key, text);
        }
        else if (key == "rebound")
        {
            if (!NumberText::ReadInt(text, def.rebound))
                return RefuseNotANumber(why, key, text);
        }
        else if (key == "ammo")
        {
            AmmoDef ammo;
            if (!ParseAmmoDef(child.second, ammo, why))
                return false;
            // The id is checked after parsing, so a bad number refuses the whole device even in an
            // ammo entry that would be dropped here.
            if (!ammo.id.empty())
                def.ammoDefs.push_back(std::move(ammo));
        }
    }
    return true;
}

bool LoadDeviceDefs(const std::string& path)
{
    pt::ptree tree;
    const pt::ptree* devices = ReadGameFile(path, "devices", tree);
    if (!devices)
        return false;

    int position = 0;
    for (const auto& child : *devices)
    {
        position += IsXmlElement(child.first) ? 1 : 0;
        // Outside the try block because the handler below reads the id from it.
        std::unique_ptr<DeviceDef> slot;
        try
        {
            std::string why;
            if (ParseDeviceDef(child.second, slot, &why))
                deviceCatalog.push_back(std::move(slot));
            else
                WarnSkippedEntry(path, GameEntryName(child.first, position, slot ? slot->id : ""), why);
        }
        catch (const std::exception& error)
        {
            WarnSkippedEntry(path, GameEntryName(child.first, position, slot ? slot->id : ""), error.what());
        }
    }
    return true;
}

DeviceDef* FindDeviceDef(const std::string& id)
{
    // With a shared id the earliest record wins. The catalog keeps ownership, and the pointer
    // survives later appends because each record has its own allocation.
    for (const auto& def : deviceCatalog)
    {
        if (def->id == id)
            return def.get();
    }
    return nullptr;
}
