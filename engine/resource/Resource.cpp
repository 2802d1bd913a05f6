/*
 * Routes file loads and saves through the virtual stream hooks, whose base versions log an error
 * and fail. A derived type overrides BeginLoad to become loadable and Save to become savable.
 */
#include "engine/resource/Resource.h"

#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/io/VectorBuffer.h"
#include "engine/resource/ReplaceFile.h"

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
    // EndLoad runs only after BeginLoad succeeds, so an override never finishes a failed parse.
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
    // The whole resource is made in memory first: a file is only ever replaced by a complete one.
    VectorBuffer buffer;
    if (!Save(buffer))
    {
        URHO3D_LOGERROR("Could not save " + fileName + ": the resource could not be written out");
        return false;
    }
    String error;
    if (!ReplaceFile(fileName, buffer.GetData(), buffer.GetSize(), error))
    {
        URHO3D_LOGERROR("Could not save " + fileName + ": " + error);
        return false;
    }
    return true;
}

void Resource::SetName(const String& name)
{
    name_ = name;
    // Set together with the name, so GetNameHash stays in step with GetName.
    nameHash_ = StringHash(name);
}

unsigned Resource::GetUseTimer()
{
    // A single reference counts as the cache's own. Other holders are noticed only during this
    // call: seen in use at 1000 ms and released at 1500, a call at 4000 returns about 3000.
    if (Refs() > 1)
    {
        useTimer_.Reset();
        return 0;
    }
    return useTimer_.GetMSec(false);
}

}
