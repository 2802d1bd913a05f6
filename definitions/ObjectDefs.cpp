/*
 * Reads game object definitions from an XML file and finds them again by id. LoadObjectDefs walks
 * the children of "objects" and has ParseObjectDef build each one, which leaves "device" and
 * "object" children to two helpers. A refused value travels back up as false with a reason; the
 * loader logs it and goes on with the next entry. Finished definitions sit in a vector with a map
 * from id to position beside it, so a stored definition must keep its position for FindObjectDef
 * to reach the right one.
 */
#include "definitions/ObjectDefs.h"

#include "app/Brimlok.h"
#include "definitions/DeviceDefs.h"
#include "definitions/GameXml.h"
#include "definitions/NumberText.h"

#include "engine/core/StringUtils.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <exception>

using namespace Urho3D;
namespace pt = boost::property_tree;

namespace
{

const int maxRepeat = 10;

// Object files fit a catalogue device and give only where it sits and how it fires here; the rest
// of a device is the catalogue's.
bool ParseFittedDevice(const pt::ptree& entry, DeviceDef& device, std::string* why)
{
    for (const auto& child : entry)
    {
        const std::string& key = child.first;
        const std::string& text = child.second.data();
        if (key == "id")
            device.id = text;
        else if (key == "type")
            device.type = text;
        else if (key == "ammovel")
        {
            // Set for any value given here, so that a written 0 can be told from a missing one.
            // Setting it before the read does no harm: after a failed read ParseObjectDef drops
            // the device.
            device.hasAmmovel = true;
            if (!NumberText::ReadFloat(text, device.ammovel))
                return RefuseNotANumber(why, "device/" + key, text);
        }
        else if (key == "reload")
        {
            if (!DeviceText::ReadReload(text, device.reload))
                return RefuseNotANumber(why, "device/" + key, text);
        }
        else if (key == "pos")
            device.pos = ToVector3(text.c_str());
        else if (key == "dir")
            device.dir = ToVector3(text.c_str());
    }
    return true;
}

void ParseChildObject(const pt::ptree& entry, ChildObjectDef& childDef)
{
    // Nothing in this loop can refuse the entry: Urho3D's vector converters report no failure,
    // unlike the number reads for a device.
    for (const auto& child : entry)
    {
        const std::string& key = child.first;
        const char* text = child.second.data().c_str();
        if (key == "id")
            childDef.id = child.second.data();
        else if (key == "pos")
            childDef.pos = ToVector3(text);
        else if (key == "rot")
            childDef.rot = ToVector3(text);
        else if (key == "scale")
            childDef.scale = ToVector3(text);
        else if (key == "repeat")
        {
            childDef.repeat = ToIntVector2(text);
            // Each axis is capped on its own: "25 4" becomes 10 and 4.
            if (childDef.repeat.x_ > maxRepeat)
                childDef.repeat.x_ = maxRepeat;
            if (childDef.repeat.y_ > maxRepeat)
                childDef.repeat.y_ = maxRepeat;
        }
        else if (key == "repeatstep")
            childDef.repeatstep = ToVector2(text);
    }
}

}

bool ParseObjectDef(const pt::ptree& entry, std::unique_ptr<GameObject>& slot, std::string* why)
{
    // The slot is filled before anything is parsed so that the caller can name the entry by its id
    // after a failure. That works only when "id" stands before the bad value.
    slot = std::make_unique<GameObject>(std::string());
    GameObject& def = *slot;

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
        else if (key == "next")
            def.next = text;
        else if (key == "hp")
        {
            if (!NumberText::ReadFloat(text, def.hp))
                return RefuseNotANumber(why, key, text);
        }
        else if (key == "lifetime")
        {
            if (!NumberText::ReadFloat(text, def.lifetime))
                return RefuseNotANumber(why, key, text);
            def.lifetimeTotal = def.lifetime;
        }
        else if (key == "damage")
        {
            if (!NumberText::ReadFloat(text, def.damage))
                return RefuseNotANumber(why, key, text);
        }
        else if (key == "weaponmax")
        {
            if (!NumberText::ReadUInt(text, def.weaponmax))
                return RefuseNotANumber(why, key, text);
        }
        else if (key == "device")
        {
            DeviceDef device;
            if (!ParseFittedDevice(child.second, device, why))
                return false;
            // A device without an id is dropped quietly and the definition goes on; a bad number
            // inside one has already refused the whole definition.
            if (!device.id.empty())
                def.deviceDefs.push_back(device);
        }
        else if (key == "object")
        {
            auto childDef = std::make_unique<ChildObjectDef>();
            ParseChildObject(child.second, *childDef);
            if (!childDef->id.empty())
                def.childDefs.push_back(std::move(childDef));
        }
    }
    return true;
}

bool LoadObjectDefs(const std::string& path, std::vector<std::unique_ptr<GameObject>>& objectDefs,
    std::unordered_map<std::string, int>& objectDefIndex)
{
    pt::ptree tree;
    const pt::ptree* objects = ReadGameFile(path, "objects", tree);
    if (!objects)
        return false;

    int position = 0;
    for (const auto& child : *objects)
    {
        position += IsXmlElement(child.first) ? 1 : 0;
        // Declared outside the try block so that the handler can still read the id.
        std::unique_ptr<GameObject> slot;
        try
        {
            std::string why;
            if (!ParseObjectDef(child.second, slot, &why))
            {
                WarnSkippedEntry(path, GameEntryName(child.first, position, slot ? slot->id : ""), why);
                continue;
            }
            // Room is made first because allocation can throw. Once the index is written,
            // push_back can then no longer fail and leave an id pointing past the end. With 4
            // definitions stored, the new id gets 4 and the definition lands at position 4.
            objectDefs.reserve(objectDefs.size() + 1);
            objectDefIndex[slot->id] = static_cast<int>(objectDefs.size());
            objectDefs.push_back(std::move(slot));
        }
        catch (const std::exception& error)
        {
            WarnSkippedEntry(path, GameEntryName(child.first, position, slot ? slot->id : ""), error.what());
        }
    }
    return true;
}

GameObject* FindObjectDef(const std::string& id)
{
    if (!gApp)
        return nullptr;
    // Unlike operator[], find adds nothing for an unknown id; an added entry would hold 0 and name
    // the first definition.
    const auto it = gApp->objectDefIndex.find(id);
    if (it == gApp->objectDefIndex.end())
        return nullptr;
    return gApp->objectDefs[static_cast<size_t>(it->second)].get();
}
