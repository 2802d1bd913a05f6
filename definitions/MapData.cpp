#include "definitions/MapData.h"

#include "definitions/GameXml.h"
#include "definitions/NumberText.h"

#include "engine/core/StringUtils.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Urho3D;
namespace pt = boost::property_tree;

namespace
{

const Color noLightColor(0.0f, 0.0f, 0.0f, 1.0f);

bool Refuse(std::string& why, const std::string& key, const std::string& text)
{
    why = NotANumber(key, text);
    return false;
}

std::string FixedText(const float* values, int count)
{
    std::string text;
    char buffer[64];
    for (int i = 0; i < count; ++i)
    {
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
                return Refuse(why, key, text);
        }
        else if (key == "pos")
            object.pos = ToVector3(text.c_str());
        else if (key == "rot")
        {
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
                return Refuse(why, key, text);
        }
        else if (key == "life")
        {
            if (!NumberText::ReadFloat(text, object.life))
                return Refuse(why, key, text);
        }
    }
    return true;
}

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
                return Refuse(why, key, text);
        }
    }
    return true;
}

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
    for (const auto& object : map.objects)
    {
        pt::ptree entry;
        entry.put("id", object->id);
        if (object->group > 0)
            entry.put("group", std::to_string(object->group));
        entry.put("pos", FixedText(object->pos));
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

    pt::ptree document;
    document.add_child("objects", objects);
    return document;
}

bool WriteAll(int fd, const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// The map reaches `path` by a rename once it is completely on disk, so a save that fails half-way
// (full disk, killed process, power loss) cannot cost the designer the map saved before.
bool ReplaceFile(const std::string& path, const std::string& text)
{
    // A write-protected map stays protected, even though the rename could replace it.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return false;

    const std::string temporary = path + ".saving";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}

bool MapData::Load(const std::string& path)
{
    pt::ptree tree;
    const pt::ptree* entries = ReadGameFile(path, "objects", tree);
    if (!entries)
        return false;

    int position = 0;
    int groupsCut = 0;
    for (const auto& child : *entries)
    {
        if (!IsXmlElement(child.first))
            continue;
        ++position;
        std::string why;
        try
        {
            if (child.first == "object")
            {
                auto object = std::make_unique<MapObject>();
                if (!ReadObject(child.second, *object, why))
                    WarnSkippedEntry(path, GameEntryName(child.first, position, object->id), why);
                else if (object->id.empty())
                    WarnSkippedEntry(path, GameEntryName(child.first, position, ""), "it has no \"id\"");
                else
                {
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
                if (!ReadLight(child.second, *light, why))
                    WarnSkippedEntry(path, GameEntryName(child.first, position, ""), why);
                else if (light->clr == noLightColor)
                    WarnSkippedEntry(path, GameEntryName(child.first, position, ""), "its colour \"clr\" is black");
                else
                    lights.push_back(std::move(light));
            }
            else
                WarnSkippedEntry(path, GameEntryName(child.first, position, ""), "neither <object> nor <light>");
        }
        catch (const std::exception& error)
        {
            WarnSkippedEntry(path, GameEntryName(child.first, position, ""), error.what());
        }
    }
    if (groupsCut > 0)
        WarnGameFile(path, "gives " + std::to_string(groupsCut) + (groupsCut == 1 ? " entry" : " entries") +
            " a group above " + std::to_string(MAX_MAP_GROUP) + "; read as " + std::to_string(MAX_MAP_GROUP));
    return true;
}

bool MapData::Save(const std::string& path) const
{
    try
    {
        std::ostringstream text;
        pt::write_xml(text, BuildDocument(*this), pt::xml_writer_make_settings<std::string>('\t', 1, "utf-8"));
        return ReplaceFile(path, text.str());
    }
    catch (const std::exception&)
    {
        return false;
    }
}
