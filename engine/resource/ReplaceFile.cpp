#include "engine/resource/ReplaceFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Urho3D
{

namespace
{

const char* const temporarySuffix = ".saving";

// Beside the file, so that the rename stays on one file system. A name that only just fits is
// shortened for its temporary, so that the suffix alone cannot make a good name fail.
std::string TemporaryName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t room = NAME_MAX - std::strlen(temporarySuffix);
    const size_t nameLength = path.size() - nameStart;
    return path.substr(0, nameStart + std::min(nameLength, room)) + temporarySuffix;
}

bool WriteAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

String Reason(const char* step)
{
    return String(step) + ": " + std::strerror(errno);
}

}

bool ReplaceFile(const String& fileName, const void* data, std::size_t size, String& error)
{
    const std::string& path = fileName.Std();
    if (path.empty())
    {
        error = "no file name";
        return false;
    }
    // A write-protected file stays protected, even though the rename could replace it.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
    {
        error = Reason("the file is write-protected");
        return false;
    }

    const std::string temporary = TemporaryName(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        error = Reason(("cannot create " + temporary).c_str());
        return false;
    }
    bool done = WriteAll(fd, static_cast<const unsigned char*>(data), size);
    if (!done)
        error = Reason("cannot write");
    else if (::fsync(fd) != 0)
    {
        error = Reason("cannot write");
        done = false;
    }
    if (::close(fd) != 0 && done)
    {
        error = Reason("cannot write");
        done = false;
    }
    if (done && std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = Reason("cannot replace the file");
        done = false;
    }
    if (!done)
        std::remove(temporary.c_str());
    return done;
}

}
