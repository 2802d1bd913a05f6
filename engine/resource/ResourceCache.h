#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ptr.h"
#include "engine/io/File.h"
#include "engine/resource/Resource.h"

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Urho3D
{

static const unsigned PRIORITY_LAST = 0xffffffffu;

/// The loaded resources of one type.
struct ResourceGroup
{
    unsigned long long memoryUse_{};
    std::map<StringHash, SharedPtr<Resource>> resources_;
};

/// Finds resource files in the resource folders, loads each once and keeps it by name.
class ResourceCache : public Object
{
    URHO3D_OBJECT(ResourceCache, Object);

public:
    explicit ResourceCache(Context* context);
    ~ResourceCache() override;

    /// Folders are searched in priority order; PRIORITY_LAST appends.
    bool AddResourceDir(const String& pathName, unsigned priority = PRIORITY_LAST);
    void RemoveResourceDir(const String& pathName);
    const StringVector& GetResourceDirs() const { return resourceDirs_; }

    /// Adds a resource made in code; it needs a name.
    bool AddManualResource(Resource* resource);

    /// The cached resource, loading it on first use; null (and a logged error) when missing or broken.
    Resource* GetResource(StringHash type, const String& name, bool sendEventOnFailure = true);
    /// Loaded fresh each time and not cached.
    SharedPtr<Resource> GetTempResource(StringHash type, const String& name, bool sendEventOnFailure = true);
    Resource* GetExistingResource(StringHash type, const String& name);
    void GetResources(std::vector<Resource*>& result, StringHash type) const;
    const std::map<StringHash, ResourceGroup>& GetAllResources() const { return resourceGroups_; }

    template <class T> T* GetResource(const String& name, bool sendEventOnFailure = true)
    {
        return static_cast<T*>(GetResource(T::GetTypeStatic(), name, sendEventOnFailure));
    }
    template <class T> SharedPtr<T> GetTempResource(const String& name, bool sendEventOnFailure = true)
    {
        return StaticCast<T>(GetTempResource(T::GetTypeStatic(), name, sendEventOnFailure));
    }
    template <class T> T* GetExistingResource(const String& name)
    {
        return static_cast<T*>(GetExistingResource(T::GetTypeStatic(), name));
    }
    template <class T> void GetResources(std::vector<T*>& result) const
    {
        std::vector<Resource*> resources;
        GetResources(resources, T::GetTypeStatic());
        result.clear();
        for (Resource* resource : resources)
            result.push_back(static_cast<T*>(resource));
    }

    /// Releases unless something outside the cache still holds it, or when forced.
    void ReleaseResource(StringHash type, const String& name, bool force = false);
    void ReleaseResources(StringHash type, bool force = false);
    void ReleaseAllResources(bool force = false);
    template <class T> void ReleaseResource(const String& name, bool force = false)
    {
        ReleaseResource(T::GetTypeStatic(), name, force);
    }

    /// Opens a resource file from the resource folders, else by the name as a path.
    SharedPtr<File> GetFile(const String& name, bool sendEventOnFailure = true);
    bool Exists(const String& name) const;
    /// Full path of the file a name resolves to; empty when none.
    String GetResourceFileName(const String& name) const;

    unsigned long long GetMemoryUse(StringHash type) const;
    unsigned long long GetTotalMemoryUse() const;

    void SetReturnFailedResources(bool enable) { returnFailedResources_ = enable; }
    bool GetReturnFailedResources() const { return returnFailedResources_; }

    /// Resource name without backslashes, "./", "../" or doubled slashes; a path inside a resource
    /// folder becomes relative to it.
    String SanitateResourceName(const String& name) const;
    /// Absolute folder path with a trailing slash.
    String SanitateResourceDirName(const String& name) const;

private:
    Resource* FindResource(StringHash type, StringHash nameHash) const;
    SharedPtr<Resource> LoadResource(StringHash type, const String& sanitatedName, bool sendEventOnFailure);
    void UpdateResourceGroup(StringHash type);
    /// Logs an error about a name only the first time.
    void ReportOnce(const String& name, const String& message);

    StringVector resourceDirs_;
    std::map<StringHash, ResourceGroup> resourceGroups_;
    std::unordered_set<String> reportedNames_;
    /// Files that failed to load, by type and name, with their modification time: they are tried
    /// again only once they change.
    std::unordered_map<String, long long> failedLoads_;
    bool returnFailedResources_{};
};

}
