/*
 * Wraps POSIX calls and std::filesystem for work on files and folders, and adds path helpers that
 * handle text alone. CreateDir and Copy log a failure and return false, while Rename and Delete
 * just return false. Methods that return a folder pass it through AddTrailingSlash, so a caller
 * can append a file name directly. SplitPath is the base of the helpers that pick out or replace a
 * file name or extension.
 */
#include "engine/io/FileSystem.h"

#include "engine/io/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Urho3D
{

namespace
{

String EnvOrEmpty(const char* name)
{
    const char* value = getenv(name);
    return String(value ? value : "");
}

// Lists root / relative and appends names relative to root, calling itself with the longer
// relative path for subfolders. A folder that cannot be opened adds nothing.
void ScanDirInternal(StringVector& result, const fs::path& root, const std::string& relative,
    const std::string& extension, unsigned flags, bool recursive)
{
    std::error_code ec;
    fs::directory_iterator it(root / relative, ec);
    if (ec)
        return;
    for (const fs::directory_entry& entry : it)
    {
        std::string name = entry.path().filename().string();
        // A dot name without SCAN_HIDDEN is skipped before the folder test, so nothing beneath a
        // hidden folder is listed either.
        if (name.empty() || (name[0] == '.' && !(flags & SCAN_HIDDEN)))
            continue;
        std::error_code typeError;
        bool isDir = entry.is_directory(typeError);
        std::string relativeName = relative.empty() ? name : relative + "/" + name;
        if (isDir)
        {
            // A folder is added ahead of its contents and is not filtered by extension; recursion
            // does not depend on SCAN_DIRS.
            if (flags & SCAN_DIRS)
                result.push_back(String(relativeName));
            if (recursive)
                ScanDirInternal(result, root, relativeName, extension, flags, recursive);
        }
        else if (flags & SCAN_FILES)
        {
            // Case-sensitive suffix test; the size check keeps the subtraction from wrapping for
            // names shorter than the extension.
            if (extension.empty() ||
                (name.size() >= extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0))
                result.push_back(String(relativeName));
        }
    }
}

}

FileSystem::FileSystem(Context* context) :
    Object(context)
{
}

FileSystem::~FileSystem() = default;

bool FileSystem::SetCurrentDir(const String& pathName)
{
    // chdir acts on the whole process, so relative paths used elsewhere change meaning too.
    if (chdir(GetNativePath(pathName).CString()) != 0)
    {
        URHO3D_LOGERROR("Failed to change directory to " + pathName);
        return false;
    }
    return true;
}

// Succeeds at once for an existing folder; otherwise missing parents are created too, and the
// outcome is confirmed by looking at the path again.
bool FileSystem::CreateDir(const String& pathName)
{
    std::error_code ec;
    fs::path path(RemoveTrailingSlash(pathName).Std());
    if (fs::is_directory(path, ec))
        return true;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec))
    {
        URHO3D_LOGERROR("Failed to create directory " + pathName);
        return false;
    }
    return true;
}

bool FileSystem::Copy(const String& srcFileName, const String& destFileName)
{
    std::error_code ec;
    fs::copy_file(srcFileName.Std(), destFileName.Std(), fs::copy_options::overwrite_existing, ec);
    if (ec)
    {
        URHO3D_LOGERROR("Failed to copy " + srcFileName + " to " + destFileName);
        return false;
    }
    return true;
}

bool FileSystem::Rename(const String& srcFileName, const String& destFileName)
{
    return rename(srcFileName.CString(), destFileName.CString()) == 0;
}

bool FileSystem::Delete(const String& fileName)
{
    return remove(fileName.CString()) == 0;
}

int FileSystem::SystemCommand(const String& commandLine, bool /*redirectStdOutToLog*/)
{
    if (commandLine.Empty())
        return -1;
    // Blocks until the shell finishes. The value is that of system, which on Linux is a wait
    // status: exit code 1 appears as 256.
    return system(commandLine.CString());
}

String FileSystem::GetCurrentDir() const
{
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    if (ec)
        return String();
    return AddTrailingSlash(String(current.string()));
}

// Anything that is not a folder counts, devices included; stat follows symbolic links, so a link
// to nothing counts as missing.
bool FileSystem::FileExists(const String& fileName) const
{
    struct stat st{};
    std::string path = RemoveTrailingSlash(fileName).Std();
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FileSystem::DirExists(const String& pathName) const
{
    // "/" must stay "/" rather than become empty.
    std::string path = pathName.Std();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

unsigned FileSystem::GetLastModifiedTime(const String& fileName) const
{
    struct stat st{};
    if (fileName.Empty() || stat(fileName.CString(), &st) != 0)
        return 0;
    return static_cast<unsigned>(st.st_mtime);
}

void FileSystem::ScanDir(StringVector& result, const String& pathName, const String& filter, unsigned flags,
    bool recursive) const
{
    result.clear();
    // "*.xml" becomes ".xml"; "*" has no dot, so this stays empty; "*.*" yields ".*", which its
    // star clears. Empty means no filtering.
    std::string extension;
    unsigned dot = filter.FindLast('.');
    if (dot != String::NPOS)
        extension = filter.Substring(dot).Std();
    if (extension.find('*') != std::string::npos)
        extension.clear();
    ScanDirInternal(result, fs::path(AddTrailingSlash(pathName).Std()), std::string(), extension, flags, recursive);
}

String FileSystem::GetProgramDir() const
{
    std::error_code ec;
    // On Linux this link names the running executable; if it cannot be read, the current folder
    // stands in.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return GetCurrentDir();
    return AddTrailingSlash(String(exe.parent_path().string()));
}

String FileSystem::GetUserDocumentsDir() const
{
    String home = EnvOrEmpty("HOME");
    return home.Empty() ? String() : AddTrailingSlash(home);
}

// With HOME as /home/user, XDG_DATA_HOME unset, org "Org" and app "Game", the result is
// /home/user/.local/share/Org/Game/. An empty org leaves out its level.
String FileSystem::GetAppPreferencesDir(const String& org, const String& app) const
{
    String base = EnvOrEmpty("XDG_DATA_HOME");
    if (base.Empty())
    {
        String home = EnvOrEmpty("HOME");
        if (home.Empty())
        {
            URHO3D_LOGERROR("Could not get application preferences directory: no home directory");
            return String();
        }
        base = AddTrailingSlash(home) + ".local/share";
    }
    String dir = AddTrailingSlash(base);
    if (!org.Empty())
        dir += AddTrailingSlash(org);
    dir += AddTrailingSlash(app);

    std::error_code ec;
    fs::create_directories(fs::path(dir.Std()), ec);
    // This test decides the outcome; ec above just keeps create_directories from throwing.
    if (!DirExists(dir))
    {
        URHO3D_LOGERROR("Could not create application preferences directory " + dir);
        return String();
    }
    return dir;
}

String FileSystem::GetTemporaryDir() const
{
    String tmp = EnvOrEmpty("TMPDIR");
    return AddTrailingSlash(tmp.Empty() ? String("/tmp") : tmp);
}

// "Data/Box.MDL" gives "Data/", "Box" and ".mdl". Joining the parts restores the path, apart from
// slash direction and the case of the extension.
void SplitPath(const String& fullPath, String& pathName, String& fileName, String& extension, bool lowercaseExtension)
{
    // Just this copy is read from here on, so an output may be the same String as fullPath.
    String fullPathCopy = GetInternalPath(fullPath);

    unsigned extPos = fullPathCopy.FindLast('.');
    unsigned pathPos = fullPathCopy.FindLast('/');
    // A dot ahead of the last slash belongs to a folder: "v1.2/readme" has no extension.
    if (extPos != String::NPOS && (pathPos == String::NPOS || extPos > pathPos))
    {
        extension = fullPathCopy.Substring(extPos);
        if (lowercaseExtension)
            extension = extension.ToLower();
        fullPathCopy = fullPathCopy.Substring(0, extPos);
    }
    else
        extension.Clear();

    pathPos = fullPathCopy.FindLast('/');
    if (pathPos != String::NPOS)
    {
        fileName = fullPathCopy.Substring(pathPos + 1);
        pathName = fullPathCopy.Substring(0, pathPos + 1);
    }
    else
    {
        fileName = fullPathCopy;
        pathName.Clear();
    }
}

String GetPath(const String& fullPath)
{
    String path, file, extension;
    SplitPath(fullPath, path, file, extension);
    return path;
}

String GetFileName(const String& fullPath)
{
    String path, file, extension;
    SplitPath(fullPath, path, file, extension);
    return file;
}

String GetExtension(const String& fullPath, bool lowercaseExtension)
{
    String path, file, extension;
    SplitPath(fullPath, path, file, extension, lowercaseExtension);
    return extension;
}

String GetFileNameAndExtension(const String& fullPath, bool lowercaseExtension)
{
    String path, file, extension;
    SplitPath(fullPath, path, file, extension, lowercaseExtension);
    return file + extension;
}

// newExtension brings its own dot: "a/b.txt" with ".bin" gives "a/b.bin".
String ReplaceExtension(const String& fullPath, const String& newExtension)
{
    String path, file, extension;
    SplitPath(fullPath, path, file, extension);
    return path + file + newExtension;
}

String AddTrailingSlash(const String& pathName)
{
    String ret = pathName.Trimmed();
    ret.Replace('\\', '/');
    // Empty stays empty, as adding a slash would turn "no folder" into the root.
    if (!ret.Empty() && ret.Back() != '/')
        ret += '/';
    return ret;
}

String RemoveTrailingSlash(const String& pathName)
{
    String ret = pathName.Trimmed();
    ret.Replace('\\', '/');
    // A lone "/" is kept since it is the root; one slash is removed, so "a//" becomes "a/".
    if (ret.Length() > 1 && ret.Back() == '/')
        ret.Resize(ret.Length() - 1);
    return ret;
}

// "a/b/" gives "a/", "a" gives an empty string, and "/" gives itself.
String GetParentPath(const String& path)
{
    String trimmed = RemoveTrailingSlash(path);
    unsigned pos = trimmed.FindLast('/');
    if (pos != String::NPOS)
        return trimmed.Substring(0, pos + 1);
    return String();
}

String GetInternalPath(const String& pathName)
{
    return pathName.Replaced('\\', '/');
}

String GetNativePath(const String& pathName)
{
    return pathName;
}

bool IsAbsolutePath(const String& pathName)
{
    // A leading backslash counts as '/', while "C:/x" is taken as relative.
    return !pathName.Empty() && GetInternalPath(pathName).Front() == '/';
}

}
