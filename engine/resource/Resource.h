#pragma once

#include "engine/core/Object.h"
#include "engine/core/Str.h"
#include "engine/core/StringHash.h"
#include "engine/core/Timer.h"

namespace Urho3D
{

class Deserializer;
class Serializer;

/// Base of everything the resource cache loads by name.
class Resource : public Object
{
    URHO3D_OBJECT(Resource, Object);

public:
    explicit Resource(Context* context);
    ~Resource() override;

    /// BeginLoad then EndLoad. Loaders report their own errors and never throw.
    bool Load(Deserializer& source);
    /// Parses the data; the base class cannot load anything.
    virtual bool BeginLoad(Deserializer& source);
    /// Finishes the load once the data is parsed.
    virtual bool EndLoad() { return true; }
    virtual bool Save(Serializer& dest) const;

    bool LoadFile(const String& fileName);
    virtual bool SaveFile(const String& fileName) const;

    void SetName(const String& name);
    void SetMemoryUse(unsigned size) { memoryUse_ = size; }
    void ResetUseTimer() { useTimer_.Reset(); }

    const String& GetName() const { return name_; }
    StringHash GetNameHash() const { return nameHash_; }
    unsigned GetMemoryUse() const { return memoryUse_; }
    /// Milliseconds since last use while only the cache refers to it; 0 while used elsewhere.
    unsigned GetUseTimer();

private:
    String name_;
    StringHash nameHash_;
    Timer useTimer_;
    unsigned memoryUse_{};
};

/// The name of a resource or an empty string for none.
inline const String& GetResourceName(Resource* resource)
{
    return resource ? resource->GetName() : String::EMPTY;
}

/// The type of a resource or the fallback for none.
inline StringHash GetResourceType(Resource* resource, StringHash defaultType)
{
    return resource ? resource->GetType() : defaultType;
}

}
