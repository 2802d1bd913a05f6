#include "definitions/SplitString.h"

int SplitString(const std::string& text, std::vector<std::string>& parts)
{
    parts.clear();
    if (text.empty())
        return 0;
    std::string::size_type start = 0;
    for (;;)
    {
        std::string::size_type bar = text.find('|', start);
        if (bar == std::string::npos)
        {
            // What follows the last separator is always a part, even when nothing follows it.
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return static_cast<int>(parts.size());
}
