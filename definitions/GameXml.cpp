/*
 * Loads a game XML file in two passes over one in-memory text. XmlNestingDepth first scans the raw
 * characters and counts open elements, using the skip helpers to step over markup that holds no
 * elements. Only when that count is within the bound does ReadGameXml give the text to Boost's
 * parser. The scan uses a loop and no recursion, so deep input cannot exhaust the stack there.
 */
#include "definitions/GameXml.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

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
    // The '>' that ends an inner declaration is met with brackets at 1 and passed over; the one
    // after the closing ']' is met at 0 and ends the skip.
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
    // The loop ends once the result is limit + 1, enough for a caller that tests for greater than
    // the limit.
    while (i < text.size() && deepest <= limit)
    {
        i = text.find('<', i);
        if (i == std::string::npos)
            break;
        // Comments and CDATA are tested before the general declaration, whose two-character prefix
        // also matches them.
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
            // A stray closing tag must not push the depth below zero, or later nesting would be
            // counted too low.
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
                    // A slash inside quotes does not count, because the closing quote then stands
                    // before the '>'.
                    selfClosing = text[j - 1] == '/';
                    break;
                }
            }
            if (!selfClosing)
            {
                ++depth;
                if (depth > deepest)
                    deepest = depth;
            }
            // A tag that never ends leaves j at the text's end, which stops the scan.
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
    pt::xml_parser::read_xml_internal(stream, tree, 0, path);
}
