#pragma once

#include "engine/core/Object.h"
#include "engine/core/Str.h"

namespace Urho3D
{

enum ScanFlags : unsigned
{
    SCAN_FILES = 0x1,
    SCAN_DIRS = 0x2,
    SCAN_HIDDEN = 0x4
};

/// File and folder access. Paths use '/' and folder names end with '/'.
class FileSystem : public Object
{
    URHO3D_OBJECT(FileSystem, Object);

public:
    explicit FileSystem(Context* context);
    ~FileSystem() override;

    bool SetCurrentDir(const String& pathName);
    bool CreateDir(const String& pathName);
    bool Copy(const String& srcFileName, const String& destFileName);
    bool Rename(const String& srcFileName, const String& destFileName);
    bool Delete(const String& fileName);
    int SystemCommand(const String& commandLine, bool redirectStdOutToLog = false);

    String GetCurrentDir() const;
    bool FileExists(const String& fileName) const;
    bool DirExists(const String& pathName) const;
    /// Modification time in seconds since the epoch; 0 when the file is missing.
    unsigned GetLastModifiedTime(const String& fileName) const;
    /// Names relative to pathName; "filter" like "*.xml" keeps names with that extension ("*" or "*.*" keeps all).
    void ScanDir(StringVector& result, const String& pathName, const String& filter, unsigned flags,
        bool recursive) const;
    /// The folder of the running executable.
    String GetProgramDir() const;
    String GetUserDocumentsDir() const;
    /// A user-writable folder for the application's own files, created when missing; empty on failure.
    String GetAppPreferencesDir(const String& org, const String& app) const;
    String GetTemporaryDir() const;
};

void SplitPath(const String& fullPath, String& pathName, String& fileName, String& extension,
    bool lowercaseExtension = true);
String GetPath(const String& fullPath);
String GetFileName(const String& fullPath);
/// With the leading dot.
String GetExtension(const String& fullPath, bool lowercaseExtension = true);
String GetFileNameAndExtension(const String& fullPath, bool lowercaseExtension = false);
String ReplaceExtension(const String& fullPath, const String& newExtension);
String AddTrailingSlash(const String& pathName);
String RemoveTrailingSlash(const String& pathName);
String GetParentPath(const String& path);
String GetInternalPath(const String& pathName);
String GetNativePath(const String& pathName);
bool IsAbsolutePath(const String& pathName);

}
