/*
 * Turns a map file into lists of objects and lights and writes them back. Load passes each child
 * of the top element to ReadObject or ReadLight, and a child whose reading fails is stored by
 * KeepEntry as a property tree instead. Save has BuildDocument merge those stored trees with the
 * live entries, renders the document in memory and only then replaces the file. Both Load and
 * BuildDocument compare lights with the same black colour constant.
 */
#include "definitions/MapData.h"

#include "definitions/GameXml.h"
#include "definitions/NumberText.h"

#include "engine/core/StringUtils.h"
#include "engine/resource/ReplaceFile.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <sstream>

using namespace Urho3D;
namespace pt = boost::property_tree;

namespace
{

// Equality takes in alpha, so only opaque black matches this.
const Color noLightColor(0.0f, 0.0f, 0.0f, 1.0f);

std::string FixedText(const float* values, int count)
{
    std::string text;
    // Large enough for any float: "%f" of the largest negative one takes a sign, 39 digits, a
    // point and 6 decimals, 47 characters and the terminator.
    char buffer[64];
    for (int i = 0; i < count; ++i)
    {
        // Three values 1, 2.5 and 0 become "1.000000 2.500000 0.000000", the space-separated form
        // that the readers below take.
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(values[i]));
        if (i > 0)
            text += ' ';
        text += buffer;
    }
    return text;
}

std::string FixedText(const Vector3& v)
{
    const float values[] = {v.x_, v.y_, v.z_};
    return FixedText(values, 3);
}

std::string FixedText(const Color& c)
{
    const float values[] = {c.r_, c.g_, c.b_, c.a_};
    return FixedText(values, 4);
}

// "nan" and "inf" read as numbers, but an object at no real place would hold the battle's spawning
// up for good: such an entry is one that cannot be read.
bool Finite(const Vector3& v)
{
    return !v.IsNaN() && !v.IsInf();
}

bool Finite(const Color& c)
{
    return std::isfinite(c.r_) && std::isfinite(c.g_) && std::isfinite(c.b_) && std::isfinite(c.a_);
}

// Fills the object child by child: unknown keys and comments are ignored, and a repeated key
// overwrites the earlier value. It stops at the first bad integer or float, so on false the object
// is only partly filled.
bool ReadObject(const pt::ptree& entry, MapObject& object, std::string& why)
{
    for (const auto& child : entry)
    {
        const std::string& key = child.first;
        const std::string& text = child.second.data();
        if (key == "id")
            object.id = text;
        else if (key == "group")
        {
            if (!NumberText::ReadInt(text, object.group))
                return RefuseNotANumber(&why, key, text);
        }
        else if (key == "pos")
            object.pos = ToVector3(text.c_str());
        else if (key == "rot")
        {
            // The flag records that the entry had a rotation at all, so that BuildDocument writes
            // back even a rotation of zero.
            object.rot = ToVector3(text.c_str());
            object.hasRot = true;
        }
        else if (key == "scale")
            object.scale = ToVector3(text.c_str());
        else if (key == "color")
        {
            object.color = ToColor(text.c_str());
            object.hasColor = true;
        }
        else if (key == "color2")
            object.color2 = ToColor(text.c_str());
        else if (key == "way")
        {
            if (!NumberText::ReadInt(text, object.way))
                return RefuseNotANumber(&why, key, text);
        }
        else if (key == "life")
        {
            if (!NumberText::ReadFloat(text, object.life))
                return RefuseNotANumber(&why, key, text);
        }
    }
    // ToVector3 and ToColor return no failure, so their results are checked here, once every child
    // has been read. "pos" of "nan 0 5" is refused at this point.
    if (Finite(object.pos) && Finite(object.rot) && Finite(object.scale) && Finite(object.color) &&
        Finite(object.color2) && std::isfinite(object.life))
        return true;
    why = "a value is not a finite number";
    return false;
}

// Works like ReadObject. A black light still counts as read here; Load turns it down afterwards.
bool ReadLight(const pt::ptree& entry, MapLight& light, std::string& why)
{
    for (const auto& child : entry)
    {
        const std::string& key = child.first;
        const std::string& text = child.second.data();
        if (key == "pos")
            light.pos = ToVector3(text.c_str());
        else if (key == "dir")
            light.dir = ToVector3(text.c_str());
        else if (key == "clr")
            light.clr = ToColor(text.c_str());
        else if (key == "type")
        {
            if (!NumberText::ReadInt(text, light.type))
                return RefuseNotANumber(&why, key, text);
        }
    }
    if (Finite(light.pos) && Finite(light.dir) && Finite(light.clr))
        return true;
    why = "a value is not a finite number";
    return false;
}

// The entry's value elements alone: the text between them is layout, which Save makes anew.
MapKeptEntry KeepEntry(const std::string& name, const pt::ptree& entry)
{
    // The tree is created here, where ptree is a complete type; the shared pointer remembers how
    // to delete it, so the header can do with a forward declaration.
    MapKeptEntry kept;
    kept.name = name;
    auto values = std::make_shared<pt::ptree>();
    for (const auto& child : entry)
    {
        // Attributes and comments are children too and are copied along; only the entry's own text
        // is left behind.
        values->push_back(child);
        if (child.first == "id")
            kept.id = child.second.data();
        else if (child.first == "pos")
            kept.z = ToVector3(child.second.data().c_str()).z_;
    }
    // One with no real depth goes after all the others.
    if (std::isnan(kept.z))
        kept.z = std::numeric_limits<float>::infinity();
    kept.entry = std::move(values);
    return kept;
}

// The pointers lead into map.keptEntries and hold only while that vector is unchanged. Entries
// without a tree are left out, so callers may dereference each one's entry.
std::vector<const MapKeptEntry*> KeptEntriesNamed(const MapData& map, const char* name)
{
    std::vector<const MapKeptEntry*> entries;
    for (const MapKeptEntry& kept : map.keptEntries)
    {
        if (kept.name == name && kept.entry)
            entries.push_back(&kept);
    }
    return entries;
}

// Lights come first, the read ones before the kept ones, then the objects. Optional values are
// written only when they differ from the value tested beside them, which keeps the file short.
pt::ptree BuildDocument(const MapData& map)
{
    pt::ptree objects;
    for (const auto& light : map.lights)
    {
        pt::ptree entry;
        if (light->pos != Vector3::ZERO)
            entry.put("pos", FixedText(light->pos));
        if (light->dir != Vector3::ZERO)
            entry.put("dir", FixedText(light->dir));
        if (light->clr != noLightColor)
            entry.put("clr", FixedText(light->clr));
        if (light->type != 0)
            entry.put("type", std::to_string(light->type));
        objects.add_child("light", entry);
    }
    for (const MapKeptEntry* kept : KeptEntriesNamed(map, "light"))
        objects.add_child("light", *kept->entry);

    // Kept objects go back in depth order among the others, before the first object deeper than
    // they are, so that the battle would meet them where the file had them.
    std::vector<const MapKeptEntry*> keptObjects = KeptEntriesNamed(map, "object");
    // The stable sort keeps entries of equal depth in file order. A NaN depth would break the
    // ordering the sort relies on, which is why KeepEntry turns it into infinity.
    std::stable_sort(keptObjects.begin(), keptObjects.end(),
        [](const MapKeptEntry* a, const MapKeptEntry* b) { return a->z < b->z; });
    // This cursor only moves forward, so each kept object is written exactly once, whatever order
    // map.objects is in.
    auto nextKept = keptObjects.begin();
    for (const auto& object : map.objects)
    {
        // The comparison is strict, so a kept object follows a live one of equal depth. Live
        // objects at z 10 and 30 with kept ones at 10 and 20 come out as live 10, kept 10, kept
        // 20, live 30.
        for (; nextKept != keptObjects.end() && (*nextKept)->z < object->pos.z_; ++nextKept)
            objects.add_child("object", *(*nextKept)->entry);
        pt::ptree entry;
        entry.put("id", object->id);
        if (object->group > 0)
            entry.put("group", std::to_string(object->group));
        entry.put("pos", FixedText(object->pos));
        // Tested by flag, not by value, since a zero rotation given in the file differs from none
        // given.
        if (object->hasRot)
            entry.put("rot", FixedText(object->rot));
        if (object->scale != Vector3::ONE)
            entry.put("scale", std::string(object->scale.ToString().CString()));
        if (object->hasColor)
            entry.put("color", std::string(object->color.ToString().CString()));
        if (object->color2 != Color::WHITE)
            entry.put("color2", std::string(object->color2.ToString().CString()));
        if (object->way > 0)
            entry.put("way", std::to_string(object->way));
        if (object->life > 0.0f)
            entry.put("life", FixedText(&object->life, 1));
        objects.add_child("object", entry);
    }
    // What is left lies no nearer than any live object it was compared with; entries at infinite
    // depth always end up here, as do all kept ones when the map has no live objects.
    for (; nextKept != keptObjects.end(); ++nextKept)
        objects.add_child("object", *(*nextKept)->entry);

    pt::ptree document;
    // Load asks for a top element of this same name.
    document.add_child("objects", objects);
    return document;
}

}

bool MapData::Load(const std::string& path, std::string* error)
{
    pt::ptree tree;
    // The returned pointer leads into the local tree, so everything the map keeps has to be copied
    // out before Load returns.
    const pt::ptree* entries = ReadGameFile(path, "objects", tree, error);
    if (!entries)
        return false;

    int position = 0;
    int groupsCut = 0;
    for (const auto& child : *entries)
    {
        if (!IsXmlElement(child.first))
            continue;
        // Counts elements only, refused ones included, so that the number in a warning matches the
        // entry's place in the file even with comments in between.
        ++position;
        std::string why;
        // False means the entry could not be read and must be kept. An object without an id, a
        // black light or an unknown element leaves it true: those are logged and not kept.
        bool read = true;
        try
        {
            if (child.first == "object")
            {
                auto object = std::make_unique<MapObject>();
                read = ReadObject(child.second, *object, why);
                // The id appears in the warning only if it stood before the bad value, because
                // ReadObject stops there.
                if (!read)
                    WarnSkippedEntry(path, GameEntryName(child.first, position, object->id), why);
                else if (object->id.empty())
                    WarnSkippedEntry(path, GameEntryName(child.first, position, ""), "it has no \"id\"");
                else
                {
                    // Comes after the id check, so only accepted objects are counted. A group of
                    // 100 becomes 32 and adds one to the total that is logged once at the end.
                    if (object->group > MAX_MAP_GROUP)
                    {
                        object->group = MAX_MAP_GROUP;
                        ++groupsCut;
                    }
                    objects.push_back(std::move(object));
                }
            }
            else if (child.first == "light")
            {
                auto light = std::make_unique<MapLight>();
                read = ReadLight(child.second, *light, why);
                if (!read)
                    WarnSkippedEntry(path, GameEntryName(child.first, position, ""), why);
                else if (light->clr == noLightColor)
                    WarnSkippedEntry(path, GameEntryName(child.first, position, ""), "its colour \"clr\" is black");
                else
                    lights.push_back(std::move(light));
            }
            else
                WarnSkippedEntry(path, GameEntryName(child.first, position, ""), "neither <object> nor <light>");
        }
        catch (const std::exception& failure)
        {
            // Needed because an exception leaves the assignment from the reader undone, with the
            // flag still true; without this the entry would not be kept.
            read = false;
            WarnSkippedEntry(path, GameEntryName(child.first, position, ""), failure.what());
        }
        // What could not be read is kept as written, so that an editor's save gives it back.
        if (!read)
            keptEntries.push_back(KeepEntry(child.first, child.second));
    }
    if (groupsCut > 0)
        WarnGameFile(path, "gives " + std::to_string(groupsCut) + (groupsCut == 1 ? " entry" : " entries") +
            " a group above " + std::to_string(MAX_MAP_GROUP) + "; read as " + std::to_string(MAX_MAP_GROUP));
    return true;
}

bool MapData::Save(const std::string& path, std::string* error) const
{
    std::ostringstream text;
    try
    {
        // Indents by one tab per level. The writer reports failure by throwing, and at this point
        // the file at the path has not been touched.
        pt::write_xml(text, BuildDocument(*this), pt::xml_writer_make_settings<std::string>('\t', 1, "utf-8"));
    }
    catch (const std::exception& writeError)
    {
        if (error)
            *error = writeError.what();
        return false;
    }
    // A named copy, because the data pointer and the size passed below must come from one string
    // that outlives the call.
    const std::string written = text.str();
    String reason;
    if (!ReplaceFile(String(path), written.data(), written.size(), reason))
    {
        if (error)
            *error = reason.Std();
        return false;
    }
    return true;
}
