#pragma once

#include "engine/core/Object.h"
#include "engine/io/AbstractFile.h"

#include <cstdio>

namespace Urho3D
{

enum FileMode
{
    FILE_READ = 0,
    FILE_WRITE,
    FILE_READWRITE
};

/// A file on disk.
class File : public Object, public AbstractFile
{
    URHO3D_OBJECT(File, Object);

public:
    explicit File(Context* context);
    File(Context* context, const String& fileName, FileMode mode = FILE_READ);
    ~File() override;

    unsigned Read(void* dest, unsigned size) override;
    unsigned Seek(unsigned position) override;
    unsigned Write(const void* data, unsigned size) override;
    unsigned GetChecksum() override;

    /// Open, closing any file opened before. Failure is logged with the file name.
    bool Open(const String& fileName, FileMode mode = FILE_READ);
    void Close();
    void Flush();

    FileMode GetMode() const { return mode_; }
    bool IsOpen() const { return handle_ != nullptr; }
    /// The rest of the file from the current position, as text.
    String ReadText();

private:
    FILE* handle_{};
    FileMode mode_{FILE_READ};
    unsigned checksum_{};
    bool readSyncNeeded_{};
    bool writeSyncNeeded_{};
};

}
