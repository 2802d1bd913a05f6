#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/graphics/Image.h"
#include "engine/io/MemoryBuffer.h"

using namespace Urho3D;

FUZZ_TARGET(image)
{
    SharedPtr<Image> image(new Image(FuzzContext()));
    MemoryBuffer buffer(data, static_cast<unsigned>(size));
    if (!image->Load(buffer))
        return 0;
    // Every pixel the decoder claims must be there to read.
    image->GetPixel(image->GetWidth() - 1, image->GetHeight() - 1);
    image->GetPixelBilinear(0.5f, 0.5f);
    return 0;
}
