/*
 * Keeps the bytes of a font file in one shared buffer and makes a FontFace for a size when GetFace
 * first asks for it. Until BeginLoad has succeeded, GetFace returns null.
 */
#include "engine/ui/Font.h"

#include "engine/core/Context.h"
#include "engine/io/Deserializer.h"
#include "engine/io/Log.h"
#include "engine/math/MathDefs.h"

#include <cmath>

namespace Urho3D
{

Font::Font(Context* context) :
    Resource(context)
{
}

Font::~Font() = default;

void Font::RegisterObject(Context* context)
{
    context->RegisterFactory<Font>();
}

bool Font::BeginLoad(Deserializer& source)
{
    faces_.clear();
    const unsigned size = source.GetSize() - source.GetPosition();
    auto data = std::make_shared<std::vector<unsigned char>>(size);
    if (size == 0 || source.Read(data->data(), size) != size)
    {
        URHO3D_LOGERROR("Could not read font data of " + GetName());
        fontData_.reset();
        return false;
    }
    fontData_ = data;
    SetMemoryUse(size);
    return true;
}

FontFace* Font::GetFace(float pointSize)
{
    if (!fontData_)
        return nullptr;
    pointSize = Clamp(pointSize, 1.0f, 96.0f);
    // Sizes are told apart in tenths of a point: 12.04 gives key 120 and shares the face made for
    // 12.0.
    const int key = static_cast<int>(std::lround(pointSize * 10.0f));
    auto it = faces_.find(key);
    if (it != faces_.end())
        return it->second;
    SharedPtr<FontFace> face(new FontFace(GetContext(), fontData_));
    if (!face->Load(pointSize, GetName()))
        face.Reset();
    // A failed load is stored as null too, so it is not tried again.
    faces_[key] = face;
    return face;
}

}
