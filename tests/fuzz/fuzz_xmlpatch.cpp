#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/resource/XMLFile.h"

#include <algorithm>

using namespace Urho3D;

// The input is a document and a patch for it, separated by the first NUL byte.
FUZZ_TARGET(xmlpatch)
{
    const std::uint8_t* split = std::find(data, data + size, 0);
    if (split == data + size)
        return 0;
    XMLFile document(FuzzContext());
    XMLFile patch(FuzzContext());
    if (!document.FromString(FuzzText(data, static_cast<std::size_t>(split - data))))
        return 0;
    if (!patch.FromString(FuzzText(split + 1, static_cast<std::size_t>(data + size - split - 1))))
        return 0;
    document.Patch(&patch);
    document.ToString();
    return 0;
}
