/*
 * Supplies the default load and save paths of a resource, its hashed name and the timer of its
 * idle time.
 */
#include "engine/resource/Resource.h"

#include "engine/io/File.h"
#include "engine/io/Log.h"

namespace Urho3D
{

Resource::Resource(Context* context) :
    Object(context)
{
}

Resource::~Resource() = default;

bool Resource::Load(Deserializer& source)
{
    bool success = BeginLoad(source);
    // EndLoad is skipped after a failed parse, so overrides may count on parsed data.
    if (success)
        success = EndLoad();
    return success;
}

bool Resource::BeginLoad(Deserializer& /*source*/)
{
    URHO3D_LOGERROR("Load not supported for " + GetTypeName());
    return false;
}

bool Resource::Save(Serializer& /*dest*/) const
{
    URHO3D_LOGERROR("Save not supported for " + GetTypeName());
    return false;
}

bool Resource::LoadFile(const String& fileName)
{
    File file(GetContext());
    return file.Open(fileName, FILE_READ) && Load(file);
}

bool Resource::SaveFile(const String& fileName) const
{
    File file(GetContext());
    return file.Open(fileName, FILE_WRITE) && Save(file);
}

void Resource::SetName(const String& name)
{
    name_ = name;
    nameHash_ = StringHash(name);
}

unsigned Resource::GetUseTimer()
{
    // A second reference means a holder besides the cache; idle time then counts from this call.
    if (Refs() > 1)
    {
        useTimer_.Reset();
        return 0;
    }
    return useTimer_.GetMSec(false);
}

}
