#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/io/MemoryBuffer.h"
#include "engine/ui/Font.h"

using namespace Urho3D;

// A font file read through FreeType, with the glyphs and sizes a UI text asks of it.
FUZZ_TARGET(font)
{
    FuzzApp();
    SharedPtr<Font> font(new Font(FuzzContext()));
    MemoryBuffer buffer(data, static_cast<unsigned>(size));
    if (!font->Resource::Load(buffer))
        return 0;
    for (float size : {12.0f, 30.0f})
    {
        FontFace* face = font->GetFace(size);
        if (!face)
            continue;
        for (unsigned codepoint : {65u, 103u, 0xe9u, 0x263au, 0u})
            face->GetGlyph(codepoint);
        face->GetKerning('A', 'V');
    }
    return 0;
}
