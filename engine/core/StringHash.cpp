#include "engine/core/StringHash.h"

#include <cctype>

namespace Urho3D
{

const StringHash StringHash::ZERO;

unsigned StringHash::Calculate(const char* str, unsigned hash)
{
    if (!str)
        return hash;
    // sdbm over the lower-cased text: names compare equal regardless of case
    for (; *str; ++str)
    {
        const unsigned c = static_cast<unsigned>(std::tolower(static_cast<unsigned char>(*str)));
        hash = c + (hash << 6) + (hash << 16) - hash;
    }
    return hash;
}

String StringHash::ToString() const
{
    return Urho3D::ToString("%08X", value_);
}

}
