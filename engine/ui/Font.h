#pragma once

#include "engine/resource/Resource.h"
#include "engine/ui/FontFace.h"

#include <map>
#include <memory>
#include <vector>

namespace Urho3D
{

static const float DEFAULT_FONT_SIZE = 12.0f;

/// A TrueType/OpenType font file; faces of each requested size are made on demand.
class Font : public Resource
{
    URHO3D_OBJECT(Font, Resource);

public:
    explicit Font(Context* context);
    ~Font() override;

    static void RegisterObject(Context* context);

    bool BeginLoad(Deserializer& source) override;
    /// The face of a point size (clamped to 1..96); null when the font data cannot be read.
    FontFace* GetFace(float pointSize);

private:
    std::shared_ptr<const std::vector<unsigned char>> fontData_;
    std::map<int, SharedPtr<FontFace>> faces_;
};

}
