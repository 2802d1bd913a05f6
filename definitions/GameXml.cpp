/*
 * Reads the game's XML data files for the loaders and words the warnings about them. ReadGameFile
 * calls ReadGameXml, which takes the whole file into memory, has XmlNestingDepth scan the raw
 * text, and hands it to Boost's parser only if the nesting is within the limit. Failures travel as
 * exceptions up to ReadGameFile, which turns them into a null result plus a reason or a log line.
 * The remaining functions share no state and build the texts that entry readers report.
 */
#include "definitions/GameXml.h"

#include "engine/core/Str.h"
#include "engine/io/Log.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pt = boost::property_tree;

namespace
{

// Skips past `terminator`, returning the text's end when it never comes.
size_t SkipPast(const std::string& text, size_t from, const char* terminator)
{
    const size_t found = text.find(terminator, from);
    return found == std::string::npos ? text.size() : found + std::char_traits<char>::length(terminator);
}

// A declaration such as DOCTYPE may hold an internal subset in brackets, itself holding '>'.
size_t SkipDeclaration(const std::string& text, size_t from)
{
    // A '>' ends the declaration only at bracket depth 0: in "<!DOCTYPE a [<!ELEMENT a ANY>]>" the
    // first '>' is met at depth 1 and passed over, the last one ends it.
    int brackets = 0;
    for (size_t i = from; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '[')
            ++brackets;
        else if (c == ']' && brackets > 0)
            --brackets;
        else if ((c == '"' || c == '\'') && brackets == 0)
        {
            // A quoted literal may itself hold '>' or '[', so jump to its closing quote; the
            // loop's increment then steps past it.
            const size_t end = text.find(c, i + 1);
            if (end == std::string::npos)
                return text.size();
            i = end;
        }
        else if (c == '>' && brackets == 0)
            return i + 1;
    }
    return text.size();
}

}

int XmlNestingDepth(const std::string& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    // Stopping at the first level beyond the limit means the result is at most limit + 1 for a
    // non-negative limit: with 256, any deeper file gives 257.
    while (i < text.size() && deepest <= limit)
    {
        i = text.find('<', i);
        if (i == std::string::npos)
            break;
        // The longer prefixes must be tested first, because comments and CDATA also begin with
        // "<!" and their content may hold '<' and '>' that are not markup.
        if (text.compare(i, 4, "<!--") == 0)
            i = SkipPast(text, i + 4, "-->");
        else if (text.compare(i, 9, "<![CDATA[") == 0)
            i = SkipPast(text, i + 9, "]]>");
        else if (text.compare(i, 2, "<?") == 0)
            i = SkipPast(text, i + 2, "?>");
        else if (text.compare(i, 2, "<!") == 0)
            i = SkipDeclaration(text, i + 2);
        else if (text.compare(i, 2, "</") == 0)
        {
            // A stray closing tag leaves the depth at 0 rather than making it negative, which
            // would hide later nesting.
            if (depth > 0)
                --depth;
            i = SkipPast(text, i + 2, ">");
        }
        else
        {
            // An opening tag: find its end outside quoted attribute values to see whether it closes itself.
            size_t j = i + 1;
            char quote = 0;
            bool selfClosing = false;
            for (; j < text.size(); ++j)
            {
                const char c = text[j];
                if (quote)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                {
                    // j starts one past the '<', so j - 1 is always a valid index.
                    selfClosing = text[j - 1] == '/';
                    break;
                }
            }
            // A self-closing tag adds no level: "<a><b/></a>" gives 1, "<a><b></b></a>" gives 2.
            if (!selfClosing)
            {
                ++depth;
                if (depth > deepest)
                    deepest = depth;
            }
            // A tag that never ends leaves j at the text's end, which also ends the outer loop.
            i = j < text.size() ? j + 1 : j;
        }
    }
    return deepest;
}

void ReadGameXml(const std::string& path, pt::ptree& tree)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw pt::xml_parser_error("cannot open file", path, 0);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw pt::xml_parser_error("read error", path, 0);
    if (XmlNestingDepth(text, MAX_GAME_XML_DEPTH) > MAX_GAME_XML_DEPTH)
        throw pt::xml_parser_error("elements nested too deeply", path, 0);
    std::istringstream stream(std::move(text));
    // Passing the path lets parse errors carry the file name. With flags 0 Boost keeps comments as
    // child nodes, which is why entry loops need IsXmlElement.
    pt::xml_parser::read_xml_internal(stream, tree, 0, path);
}

const pt::ptree* ReadGameFile(const std::string& path, const char* name, pt::ptree& tree, std::string* error)
{
    std::string why;
    try
    {
        ReadGameXml(path, tree);
        const auto top = tree.find(name);
        // The result points into the caller's tree, so it is valid only while that tree lives
        // unchanged.
        if (top != tree.not_found())
            return &top->second;
        why = std::string("it has no top element \"") + name + "\"";
    }
    catch (const pt::xml_parser_error& failure)
    {
        why = failure.message();
        if (failure.line() > 0)
            why += " at line " + std::to_string(failure.line());
    }
    catch (const std::exception& failure)
    {
        why = failure.what();
    }
    if (error)
        *error = why;
    else
        WarnGameFile(path, "cannot be read: " + why);
    return nullptr;
}

std::string GameEntryName(const std::string& element, int position, const std::string& id)
{
    // Gives, for example: entry 3 <object> "tank".
    std::string entry = "entry " + std::to_string(position) + " <" + element + ">";
    if (!id.empty())
        entry += " " + QuotedValue(id);
    return entry;
}

void WarnSkippedEntry(const std::string& path, const std::string& entry, const std::string& why)
{
    URHO3D_LOGWARNING(Urho3D::String("Game data file ") + Urho3D::String(path) + ": " + Urho3D::String(entry) +
        " skipped: " + Urho3D::String(why));
}

void WarnGameFile(const std::string& path, const std::string& what)
{
    URHO3D_LOGWARNING(Urho3D::String("Game data file ") + Urho3D::String(path) + " " + Urho3D::String(what));
}

std::string NotANumber(const std::string& key, const std::string& text)
{
    return QuotedValue(key) + " is not a number: " + QuotedValue(text);
}

bool RefuseNotANumber(std::string* why, const std::string& key, const std::string& text)
{
    if (why)
        *why = NotANumber(key, text);
    // Always false, so a reader can refuse and return in one statement.
    return false;
}

bool IsXmlElement(const std::string& name)
{
    return name != "<xmlcomment>" && name != "<xmlattr>";
}

std::string QuotedValue(const std::string& text)
{
    const size_t shown = 40;
    if (text.size() <= shown)
        return "\"" + text + "\"";
    return "\"" + text.substr(0, shown) + "...\"";
}
