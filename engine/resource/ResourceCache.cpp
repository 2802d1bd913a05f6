/*
 * Turns resource names into shared, loaded objects, grouped by type and keyed by the hash of the
 * cleaned name. A request looks in its group first; on a miss LoadResource creates the object
 * through the context, finds its file along the ordered resource folders and parses it, and
 * GetResource stores the result. Cleaning names before the lookup lets different spellings of one
 * path meet in one entry. Changes to a group are followed by UpdateResourceGroup, which recounts
 * its memory. Failed loads are remembered by file time and error messages by name, so repeats stay
 * quiet.
 */
#include "engine/resource/ResourceCache.h"

#include "engine/core/Context.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceEvents.h"

#include <filesystem>

namespace Urho3D
{

namespace
{

/// Lexically normalised absolute path ("//", "/./" and "x/.." folded), keeping a trailing slash.
String NormalizeAbsolutePath(const String& path)
{
    // Folding can alter the ending, so the input decides: "/a/b/.." folds to "/a/" and is returned
    // as "/a". The size check below keeps the root "/" whole.
    bool trailingSlash = !path.Empty() && path.Back() == '/';
    std::string normal = std::filesystem::path(path.Std()).lexically_normal().string();
    if (trailingSlash && (normal.empty() || normal.back() != '/'))
        normal += '/';
    if (!trailingSlash && normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return String(normal);
}

// Gives 0 when the time can't be read; the error code overload avoids an exception. Stamps are
// compared for equality, so their unit and epoch don't matter.
long long ModificationStamp(const String& fileName)
{
    std::error_code ec;
    auto time = std::filesystem::last_write_time(fileName.Std(), ec);
    if (ec)
        return 0;
    return static_cast<long long>(time.time_since_epoch().count());
}

}

ResourceCache::ResourceCache(Context* context) :
    Object(context)
{
}

ResourceCache::~ResourceCache() = default;

bool ResourceCache::AddResourceDir(const String& pathName, unsigned priority)
{
    FileSystem* fileSystem = GetSubsystem<FileSystem>();
    if (!fileSystem || !fileSystem->DirExists(pathName))
    {
        URHO3D_LOGERROR("Could not open directory " + pathName);
        return false;
    }

    String fixedPath = SanitateResourceDirName(pathName);
    for (const String& dir : resourceDirs_)
    {
        // A folder already listed counts as success and keeps its place, even if another priority
        // was asked for.
        if (dir == fixedPath)
            return true;
    }

    // The priority is an index in search order: 1 in [A, B] gives [A, new, B], and an index past
    // the end appends.
    if (priority < resourceDirs_.size())
        resourceDirs_.insert(resourceDirs_.begin() + priority, fixedPath);
    else
        resourceDirs_.push_back(fixedPath);

    URHO3D_LOGINFO("Added resource path " + fixedPath);
    return true;
}

// Affects later file searches; resources already loaded from the folder stay cached.
void ResourceCache::RemoveResourceDir(const String& pathName)
{
    String fixedPath = SanitateResourceDirName(pathName);
    for (auto it = resourceDirs_.begin(); it != resourceDirs_.end(); ++it)
    {
        if (*it == fixedPath)
        {
            resourceDirs_.erase(it);
            URHO3D_LOGINFO("Removed resource path " + fixedPath);
            return;
        }
    }
}

bool ResourceCache::AddManualResource(Resource* resource)
{
    if (!resource)
    {
        URHO3D_LOGERROR("Null manual resource");
        return false;
    }
    const String& name = resource->GetName();
    if (name.Empty())
    {
        URHO3D_LOGERROR("Manual resource with empty name, can not add");
        return false;
    }
    resource->ResetUseTimer();
    // Replaces an entry of the same type and name, dropping the cache's reference to the old one.
    resourceGroups_[resource->GetType()].resources_[resource->GetNameHash()] = SharedPtr<Resource>(resource);
    UpdateResourceGroup(resource->GetType());
    return true;
}

// The type is matched exactly, so asking for a base type doesn't find a resource stored under a
// derived one.
Resource* ResourceCache::FindResource(StringHash type, StringHash nameHash) const
{
    auto group = resourceGroups_.find(type);
    if (group == resourceGroups_.end())
        return nullptr;
    auto it = group->second.resources_.find(nameHash);
    return it != group->second.resources_.end() ? it->second.Get() : nullptr;
}

SharedPtr<Resource> ResourceCache::LoadResource(StringHash type, const String& sanitatedName, bool sendEventOnFailure)
{
    Context* context = GetContext();
    SharedPtr<Object> object = context ? context->CreateObject(type) : SharedPtr<Object>();
    // The cast turns away types that the context can create but that are not resources; they end
    // up in the branch below like unknown ones.
    SharedPtr<Resource> resource(dynamic_cast<Resource*>(object.Get()));
    if (!resource)
    {
        ReportOnce(sanitatedName, "Could not load unknown resource type " + type.ToString() + " for " + sanitatedName);
        if (sendEventOnFailure)
        {
            VariantMap& eventData = GetEventDataMap();
            eventData[UnknownResourceType::P_RESOURCETYPE] = type;
            SendEvent(E_UNKNOWNRESOURCETYPE, eventData);
        }
        return SharedPtr<Resource>();
    }

    // A broken file is not parsed (and reported) again and again, only once it has changed.
    const String failureKey = type.ToString() + ";" + sanitatedName;
    // The type is part of the key, so a file that failed as one type can still be loaded as
    // another.
    auto failed = failedLoads_.find(failureKey);
    if (failed != failedLoads_.end())
    {
        String fileName = GetResourceFileName(sanitatedName);
        // An unchanged file fails here without a message or event. If it has changed or can't be
        // found, or failed resources are wanted, the record is dropped and the load is tried
        // again.
        if (!fileName.Empty() && ModificationStamp(fileName) == failed->second && !returnFailedResources_)
            return SharedPtr<Resource>();
        failedLoads_.erase(failed);
    }

    SharedPtr<File> file = GetFile(sanitatedName, sendEventOnFailure);
    if (!file)
        return SharedPtr<Resource>();

    URHO3D_LOGDEBUG("Loading resource " + sanitatedName);
    // Named before loading, so that the loader can use the name.
    resource->SetName(sanitatedName);
    if (!resource->Load(*file))
    {
        failedLoads_[failureKey] = ModificationStamp(GetResourceFileName(sanitatedName));
        if (sendEventOnFailure)
        {
            ReportOnce(sanitatedName, "Failed to load resource " + sanitatedName);
            VariantMap& eventData = GetEventDataMap();
            eventData[LoadFailed::P_RESOURCENAME] = sanitatedName;
            SendEvent(E_LOADFAILED, eventData);
        }
        // With returnFailedResources_ set the incomplete object is passed on, and GetResource
        // caches it like any other, so later requests get it without another parse.
        if (!returnFailedResources_)
            return SharedPtr<Resource>();
    }
    return resource;
}

// The cache holds the reference and the caller gets a plain pointer; keep a SharedPtr to it if it
// must survive a release.
Resource* ResourceCache::GetResource(StringHash type, const String& name, bool sendEventOnFailure)
{
    String sanitatedName = SanitateResourceName(name);
    if (sanitatedName.Empty())
        return nullptr;

    StringHash nameHash(sanitatedName);
    if (Resource* existing = FindResource(type, nameHash))
        return existing;

    SharedPtr<Resource> resource = LoadResource(type, sanitatedName, sendEventOnFailure);
    if (!resource)
        return nullptr;

    resource->ResetUseTimer();
    resourceGroups_[type].resources_[nameHash] = resource;
    UpdateResourceGroup(type);
    return resource.Get();
}

// Neither looks in the cache nor stores the result, so each successful call yields a separate
// object owned by the caller. Failure records are shared with GetResource.
SharedPtr<Resource> ResourceCache::GetTempResource(StringHash type, const String& name, bool sendEventOnFailure)
{
    String sanitatedName = SanitateResourceName(name);
    if (sanitatedName.Empty())
        return SharedPtr<Resource>();
    return LoadResource(type, sanitatedName, sendEventOnFailure);
}

// Doesn't load anything: a resource not yet cached gives null.
Resource* ResourceCache::GetExistingResource(StringHash type, const String& name)
{
    String sanitatedName = SanitateResourceName(name);
    if (sanitatedName.Empty())
        return nullptr;
    return FindResource(type, StringHash(sanitatedName));
}

void ResourceCache::GetResources(std::vector<Resource*>& result, StringHash type) const
{
    result.clear();
    auto group = resourceGroups_.find(type);
    if (group == resourceGroups_.end())
        return;
    for (const auto& entry : group->second.resources_)
        result.push_back(entry.second.Get());
}

void ResourceCache::ReleaseResource(StringHash type, const String& name, bool force)
{
    auto group = resourceGroups_.find(type);
    if (group == resourceGroups_.end())
        return;
    auto it = group->second.resources_.find(StringHash(SanitateResourceName(name)));
    if (it == group->second.resources_.end())
        return;
    // One reference is the cache's own. Forcing drops it while other holders keep the object
    // alive, and the next GetResource then loads a second copy.
    if (it->second.Refs() == 1 || force)
    {
        group->second.resources_.erase(it);
        UpdateResourceGroup(type);
    }
}

void ResourceCache::ReleaseResources(StringHash type, bool force)
{
    auto group = resourceGroups_.find(type);
    if (group == resourceGroups_.end())
        return;
    // A released resource may let go of others of its own type, so repeat until nothing changes.
    bool released;
    // If A holds B and B is visited first, B has two references and stays; A goes, the second
    // round takes B and the third finds nothing. Forcing empties the group in one pass.
    do
    {
        released = false;
        auto& resources = group->second.resources_;
        for (auto it = resources.begin(); it != resources.end();)
        {
            if (it->second.Refs() == 1 || force)
            {
                it = resources.erase(it);
                released = true;
            }
            else
                ++it;
        }
    } while (released && !force);
    UpdateResourceGroup(type);
}

void ResourceCache::ReleaseAllResources(bool force)
{
    // Resources may hold other resources; keep going while any release frees more.
    bool released;
    // Rounds cover all groups together, because a resource may hold one of another type whose
    // group was already passed.
    do
    {
        released = false;
        for (auto& group : resourceGroups_)
        {
            auto& resources = group.second.resources_;
            for (auto it = resources.begin(); it != resources.end();)
            {
                if (it->second.Refs() == 1 || force)
                {
                    it = resources.erase(it);
                    released = true;
                }
                else
                    ++it;
            }
        }
    } while (released && !force);
    // Emptied groups remain in the map, with their total back at 0.
    for (auto& group : resourceGroups_)
        UpdateResourceGroup(group.first);
}

SharedPtr<File> ResourceCache::GetFile(const String& name, bool sendEventOnFailure)
{
    String fileName = GetResourceFileName(name);
    if (!fileName.Empty())
    {
        SharedPtr<File> file(new File(GetContext()));
        if (file->Open(fileName, FILE_READ))
        {
            // The file carries the resource name instead of its path on disk.
            file->SetName(SanitateResourceName(name));
            return file;
        }
    }

    if (sendEventOnFailure)
    {
        String sanitatedName = SanitateResourceName(name);
        ReportOnce(sanitatedName, sanitatedName.Empty() ? String("Could not find resource with empty name")
                                                        : "Could not find resource " + sanitatedName);
        VariantMap& eventData = GetEventDataMap();
        // When cleaning leaves nothing, listeners get the name as it was asked for.
        eventData[ResourceNotFound::P_RESOURCENAME] = sanitatedName.Empty() ? name : sanitatedName;
        SendEvent(E_RESOURCENOTFOUND, eventData);
    }
    return SharedPtr<File>();
}

bool ResourceCache::Exists(const String& name) const
{
    return !GetResourceFileName(name).Empty();
}

String ResourceCache::GetResourceFileName(const String& name) const
{
    FileSystem* fileSystem = GetSubsystem<FileSystem>();
    String sanitatedName = SanitateResourceName(name);
    if (!fileSystem || sanitatedName.Empty())
        return String();
    // The first folder with the file wins: with "/game/Mods/" listed before "/game/Data/", a file
    // present in both comes from Mods. Plain joining works because stored folders end in a slash.
    for (const String& dir : resourceDirs_)
    {
        if (fileSystem->FileExists(dir + sanitatedName))
            return dir + sanitatedName;
    }
    // A file-system path (from a file dialog, or relative to the working folder) is opened as it is.
    if (fileSystem->FileExists(sanitatedName))
        return IsAbsolutePath(sanitatedName) ? sanitatedName : fileSystem->GetCurrentDir() + sanitatedName;
    return String();
}

unsigned long long ResourceCache::GetMemoryUse(StringHash type) const
{
    auto group = resourceGroups_.find(type);
    return group != resourceGroups_.end() ? group->second.memoryUse_ : 0;
}

unsigned long long ResourceCache::GetTotalMemoryUse() const
{
    unsigned long long total = 0;
    for (const auto& group : resourceGroups_)
        total += group.second.memoryUse_;
    return total;
}

String ResourceCache::SanitateResourceName(const String& name) const
{
    String sanitated = GetInternalPath(name).Trimmed();
    if (IsAbsolutePath(sanitated))
    {
        // An absolute path inside a resource folder is cut to its relative name, so
        // "/game/Data/ui/../a.png" under "/game/Data/" shares the entry of "a.png". The length
        // check keeps the folder's own path from becoming an empty name.
        sanitated = NormalizeAbsolutePath(sanitated);
        for (const String& dir : resourceDirs_)
        {
            if (sanitated.StartsWith(dir) && sanitated.Length() > dir.Length())
                return sanitated.Substring(dir.Length());
        }
        return sanitated;
    }

    // A relative name may not climb out of the resource folders.
    sanitated.Replace("../", "");
    // Must come after "../" is removed; the other way round, "../x" would turn into ".x". The
    // segments are cut out as text, so "a/../b.png" becomes "a/b.png".
    sanitated.Replace("./", "");
    // Repeated because one pass merely halves a run: "a////b" becomes "a//b", then "a/b".
    while (sanitated.Contains("//"))
        sanitated.Replace("//", "/");
    while (sanitated.StartsWith("/"))
        sanitated = sanitated.Substring(1);
    return sanitated.Trimmed();
}

String ResourceCache::SanitateResourceDirName(const String& name) const
{
    // The slash makes prefix tests stop at a folder boundary; without it "/game/Data" would also
    // match "/game/Database/x".
    String fixedPath = AddTrailingSlash(name);
    if (!IsAbsolutePath(fixedPath))
    {
        FileSystem* fileSystem = GetSubsystem<FileSystem>();
        if (fileSystem)
            fixedPath = fileSystem->GetCurrentDir() + fixedPath;
    }
    return NormalizeAbsolutePath(fixedPath);
}

void ResourceCache::UpdateResourceGroup(StringHash type)
{
    auto group = resourceGroups_.find(type);
    if (group == resourceGroups_.end())
        return;
    // Recounted from scratch, so replaced and erased entries need no bookkeeping. A resource that
    // changes its memory use later is counted at the next update of its group.
    unsigned long long total = 0;
    for (const auto& entry : group->second.resources_)
        total += entry.second->GetMemoryUse();
    group->second.memoryUse_ = total;
}

void ResourceCache::ReportOnce(const String& name, const String& message)
{
    // The name alone is the key: after one message about a name, a different message about it is
    // not logged either. Events are sent regardless.
    if (reportedNames_.insert(name).second)
        URHO3D_LOGERROR(message);
}

}
