/*
 * Implements a stream on a C FILE handle, keeping its own position_ and size_ so that bounds are
 * tested without asking the system. Open resets this state and Close releases the handle, so one
 * object can serve several files in turn. In read-write mode Read and Write each leave a flag for
 * the other, which makes it reposition the handle when the direction changes.
 */
#include "engine/io/File.h"

#include "engine/io/Log.h"

#include <string>

namespace Urho3D
{

File::File(Context* context) :
    Object(context)
{
}

File::File(Context* context, const String& fileName, FileMode mode) :
    Object(context)
{
    Open(fileName, mode);
}

File::~File()
{
    Close();
}

bool File::Open(const String& fileName, FileMode mode)
{
    // Closing comes first, so a failed Open also leaves the object closed, with the previous file
    // gone.
    Close();
    if (fileName.Empty())
    {
        URHO3D_LOGERROR("Could not open file with empty name");
        return false;
    }

    // Indexed by the FileMode value, so the order must follow the enum; "wb" truncates an existing
    // file.
    static const char* modes[] = {"rb", "wb", "r+b"};
    handle_ = fopen(fileName.CString(), modes[mode]);
    // Read-write on a file that does not exist yet creates it.
    if (!handle_ && mode == FILE_READWRITE)
        handle_ = fopen(fileName.CString(), "w+b");
    if (!handle_)
    {
        URHO3D_LOGERROR("Could not open file " + fileName);
        return false;
    }

    long size = 0;
    if (fseek(handle_, 0, SEEK_END) == 0)
        size = ftell(handle_);
    fseek(handle_, 0, SEEK_SET);
    if (size < 0 || size > 0x7fffffffL)
    {
        URHO3D_LOGERROR("Could not open file " + fileName + " which is larger than 2GB");
        Close();
        return false;
    }

    name_ = fileName;
    mode_ = mode;
    size_ = static_cast<unsigned>(size);
    position_ = 0;
    checksum_ = 0;
    readSyncNeeded_ = false;
    writeSyncNeeded_ = false;
    return true;
}

void File::Close()
{
    if (handle_)
    {
        fclose(handle_);
        handle_ = nullptr;
    }
    position_ = 0;
    size_ = 0;
    checksum_ = 0;
}

void File::Flush()
{
    if (handle_)
        fflush(handle_);
}

unsigned File::Read(void* dest, unsigned size)
{
    if (!handle_ || mode_ == FILE_WRITE)
        return 0;
    if (size > size_ - position_)
        size = size_ - position_;
    if (!size)
        return 0;
    // C streams require a positioning call between a write and a following read.
    if (readSyncNeeded_)
    {
        fseek(handle_, static_cast<long>(position_), SEEK_SET);
        readSyncNeeded_ = false;
    }
    size_t read = fread(dest, 1, size, handle_);
    position_ += static_cast<unsigned>(read);
    writeSyncNeeded_ = true;
    return static_cast<unsigned>(read);
}

unsigned File::Seek(unsigned position)
{
    if (!handle_)
        return 0;
    // Only a read-only file clamps; in the writing modes the position may pass the end, and a
    // later Write there extends the file.
    if (mode_ == FILE_READ && position > size_)
        position = size_;
    fseek(handle_, static_cast<long>(position), SEEK_SET);
    position_ = position;
    // The fseek above already meets the rule on switching between reading and writing.
    readSyncNeeded_ = false;
    writeSyncNeeded_ = false;
    return position_;
}

unsigned File::Write(const void* data, unsigned size)
{
    if (!handle_ || mode_ == FILE_READ || !size)
        return 0;
    if (writeSyncNeeded_)
    {
        fseek(handle_, static_cast<long>(position_), SEEK_SET);
        writeSyncNeeded_ = false;
    }
    size_t written = fwrite(data, 1, size, handle_);
    position_ += static_cast<unsigned>(written);
    readSyncNeeded_ = true;
    // The size grows only when writing passes the old end: at size 100, 20 bytes written at
    // position 90 make it 110.
    if (position_ > size_)
        size_ = position_;
    return static_cast<unsigned>(written);
}

unsigned File::GetChecksum()
{
    if (checksum_ || !handle_ || mode_ == FILE_WRITE)
        return checksum_;
    // The scan moves the position shared with other reads, so it is put back afterwards.
    unsigned oldPosition = position_;
    Seek(0);
    unsigned checksum = 0;
    unsigned char block[1024];
    while (!IsEof())
    {
        unsigned read = Read(block, sizeof block);
        if (!read)
            break;
        // Each step equals checksum * 65599 + byte in wrapping unsigned arithmetic: bytes 1 and 2
        // give 1, then 65601.
        for (unsigned i = 0; i < read; ++i)
            checksum = block[i] + (checksum << 6) + (checksum << 16) - checksum;
    }
    Seek(oldPosition);
    checksum_ = checksum;
    return checksum_;
}

String File::ReadText()
{
    std::string text;
    if (!handle_ || position_ >= size_)
        return String(text);
    // Sized for all that remains, then cut to what Read returned, which is nothing in FILE_WRITE
    // mode.
    text.resize(size_ - position_);
    text.resize(Read(&text[0], static_cast<unsigned>(text.size())));
    return String(text);
}

}
