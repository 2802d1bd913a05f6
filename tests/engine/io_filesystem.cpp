/*
 * Exercises the file system, path functions, files, in-memory buffers and the log, largely against
 * real files in a temporary folder. The fixture gives each test a context with a log and a file
 * system, and removes the folder before and after; a test that needs the folder must create it
 * itself. Stream tests write values and read them back in the same order, because the reader has
 * to ask for each type just where it was written. Log and error checks need their observer created
 * before the call that reports.
 */
#include "engine/core/Context.h"
#include "engine/io/File.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/io/MemoryBuffer.h"
#include "engine/io/VectorBuffer.h"

#include "engine_TestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Urho3D;

namespace
{

class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context_ = new Context();
        context_->RegisterSubsystem(new Log(context_));
        fileSystem_ = new FileSystem(context_);
        context_->RegisterSubsystem(fileSystem_);
        // The process id keeps test runs that overlap in time apart. With id 4321 and /tmp as
        // temporary folder this gives "/tmp/ioe_fs_4321/"; the closing slash lets tests append
        // names directly.
        dir_ = String(std::filesystem::temp_directory_path().string()) + "/ioe_fs_" + String(static_cast<int>(getpid())) + "/";
        // Clears what an aborted run with the same process id may have left. The folder is not
        // created again here, and FolderQueriesAndScan relies on it being absent at the start.
        std::filesystem::remove_all(dir_.Std());
    }

    void TearDown() override { std::filesystem::remove_all(dir_.Std()); }

    // Goes through the standard library rather than FileSystem, so the setup of a scan does not
    // depend on the class being tested. Parent folders come first because an output stream does
    // not create them: "sub/c.xml" needs "sub". The temporary stream closes at the end of its
    // statement, so the file is complete on return.
    void Touch(const String& name)
    {
        std::filesystem::create_directories(std::filesystem::path((dir_ + name).Std()).parent_path());
        std::ofstream(dir_.Std() + name.Std()) << "x";
    }

    SharedPtr<Context> context_;
    // Non-owning: the fixture never deletes it, so use it only while context_ is alive.
    FileSystem* fileSystem_{};
    String dir_;
};

/// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const String& value) : name_(name)
    {
        // The old value is copied because setenv may invalidate the pointer getenv returned. The
        // flag tells a variable that was unset from one that was set but empty, which old_ alone
        // could not.
        if (const char* old = getenv(name))
            old_ = old, hadOld_ = true;
        setenv(name, value.CString(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that did not exist must be removed again; setting it to an empty string would
        // leave it defined for later tests.
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object, as the string literals used
    // here do.
    const char* name_;
    std::string old_;
    bool hadOld_{};
};

}

TEST_F(FileSystemTest, ProgramDirIsTheExecutablesFolderWithTrailingSlash)
{
    String programDir = fileSystem_->GetProgramDir();
    ASSERT_FALSE(programDir.Empty());
    EXPECT_EQ(programDir.Back(), '/');
    // Compares the folders themselves and not their spelling, so a symbolic link or a missing
    // trailing slash in BIN_DIR makes no difference.
    EXPECT_TRUE(std::filesystem::equivalent(programDir.Std(), BIN_DIR));
    EXPECT_EQ(fileSystem_->GetCurrentDir().Back(), '/');
}

TEST_F(FileSystemTest, AppPreferencesDirIsCreatedUnderTheUserDataFolder)
{
    {
        ScopedEnv xdg("XDG_DATA_HOME", dir_ + "xdg");
        String prefs = fileSystem_->GetAppPreferencesDir("urho3d", "logs");
        EXPECT_EQ(prefs, dir_ + "xdg/urho3d/logs/");
        EXPECT_TRUE(fileSystem_->DirExists(prefs));
    }
    {
        // An empty XDG_DATA_HOME must lead to .local/share under HOME. HOME is redirected too, or
        // the test would create folders in the user's real home.
        ScopedEnv xdg("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", dir_ + "home");
        String prefs = fileSystem_->GetAppPreferencesDir("org", "app");
        EXPECT_EQ(prefs, dir_ + "home/.local/share/org/app/");
        EXPECT_TRUE(fileSystem_->DirExists(prefs));
        // Writable: a log file can be created there.
        File file(context_, prefs + "Test.log", FILE_WRITE);
        EXPECT_TRUE(file.IsOpen());
    }
}

TEST_F(FileSystemTest, FolderQueriesAndScan)
{
    EXPECT_FALSE(fileSystem_->DirExists(dir_));
    // Neither dir_ nor "sub" exists yet, so this also requires CreateDir to make the missing
    // parents.
    ASSERT_TRUE(fileSystem_->CreateDir(dir_ + "sub/deeper"));
    EXPECT_TRUE(fileSystem_->DirExists(dir_ + "sub/deeper/"));
    Touch("a.xml");
    Touch("b.png");
    Touch(".hidden.xml");
    Touch("sub/c.xml");
    EXPECT_TRUE(fileSystem_->FileExists(dir_ + "a.xml"));
    EXPECT_FALSE(fileSystem_->FileExists(dir_ + "sub"));
    EXPECT_FALSE(fileSystem_->DirExists(dir_ + "a.xml"));
    EXPECT_GT(fileSystem_->GetLastModifiedTime(dir_ + "a.xml"), 0u);

    struct Case
    {
        const char* filter_;
        unsigned flags_;
        bool recursive_;
        std::vector<String> expected_;
    };
    // Expected lists are in sorted order, with ".hidden.xml" first because '.' sorts before
    // letters. The hidden file is left out unless SCAN_HIDDEN is given, even where the pattern
    // would match it. Recursive results are relative to the scanned folder, as in "sub/c.xml".
    const Case cases[] = {
        {"*.xml", SCAN_FILES, false, {"a.xml"}},
        {"*.*", SCAN_FILES, false, {"a.xml", "b.png"}},
        {"*", SCAN_FILES | SCAN_HIDDEN, false, {".hidden.xml", "a.xml", "b.png"}},
        {"*", SCAN_DIRS, false, {"sub"}},
        {"*.xml", SCAN_FILES, true, {"a.xml", "sub/c.xml"}},
        {"*", SCAN_DIRS, true, {"sub", "sub/deeper"}},
    };
    for (const Case& c : cases)
    {
        StringVector result;
        fileSystem_->ScanDir(result, dir_, c.filter_, c.flags_, c.recursive_);
        // Directory listings come in no guaranteed order, so the result is sorted before the
        // comparison.
        std::sort(result.begin(), result.end());
        EXPECT_EQ(result, c.expected_) << c.filter_ << " " << c.flags_ << " " << c.recursive_;
    }

    // Runs after the scans, since an additional .xml file would change their results. Each step
    // needs the file left by the one before.
    ASSERT_TRUE(fileSystem_->Copy(dir_ + "a.xml", dir_ + "copy.xml"));
    ASSERT_TRUE(fileSystem_->Rename(dir_ + "copy.xml", dir_ + "moved.xml"));
    EXPECT_TRUE(fileSystem_->FileExists(dir_ + "moved.xml"));
    EXPECT_TRUE(fileSystem_->Delete(dir_ + "moved.xml"));
    EXPECT_FALSE(fileSystem_->FileExists(dir_ + "moved.xml"));
}

TEST(PathFunctions, Table)
{
    struct Case
    {
        const char* path_;
        const char* dir_;
        const char* file_;
        const char* extension_;
        const char* parent_;
    };
    // The first row shows the extension being lower-cased, the second backslashes turning into
    // slashes. In the third the dot belongs to a folder, so there is no extension. A name without
    // a slash has an empty path, and the parent of an empty path is empty too.
    const Case cases[] = {
        {"Data/Models/Box.MDL", "Data/Models/", "Box", ".mdl", "Data/"},
        {"Data\\UI\\menu.xml", "Data/UI/", "menu", ".xml", "Data/"},
        {"/abs/path.d/file", "/abs/path.d/", "file", "", "/abs/"},
        {"noext", "", "noext", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetPath(c.path_), c.dir_) << c.path_;
        EXPECT_EQ(GetFileName(c.path_), c.file_) << c.path_;
        EXPECT_EQ(GetExtension(c.path_), c.extension_) << c.path_;
        EXPECT_EQ(GetParentPath(GetPath(c.path_)), c.parent_) << c.path_;
    }
    EXPECT_EQ(GetFileNameAndExtension("a/b/Box.MDL"), "Box.MDL");
    EXPECT_EQ(ReplaceExtension("a/b.png", ".jpg"), "a/b.jpg");
    EXPECT_EQ(AddTrailingSlash("a\\b"), "a/b/");
    // An empty path has to stay empty; a slash added here would turn it into the root folder.
    EXPECT_EQ(AddTrailingSlash(""), "");
    EXPECT_EQ(RemoveTrailingSlash("a/b/"), "a/b");
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x/y"));
}

TEST_F(FileSystemTest, FileWritesAndReadsBack)
{
    ASSERT_TRUE(fileSystem_->CreateDir(dir_));
    {
        // The inner scope ends the writer's life before the same file is opened for reading.
        File file(context_, dir_ + "data.bin", FILE_WRITE);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.WriteFileID("UMDL"));
        EXPECT_TRUE(file.WriteUInt(7));
        EXPECT_TRUE(file.WriteString("name"));
        EXPECT_TRUE(file.WriteVector3(Vector3(1.0f, 2.0f, 3.0f)));
    }
    File file(context_, dir_ + "data.bin");
    ASSERT_TRUE(file.IsOpen());
    // File id 4 bytes, unsigned integer 4, "name" 5 (four characters and one more byte), three
    // floats 12: 25 in total.
    EXPECT_EQ(file.GetSize(), 4u + 4u + 5u + 12u);
    EXPECT_EQ(file.GetName(), dir_ + "data.bin");
    EXPECT_EQ(file.ReadFileID(), "UMDL");
    EXPECT_EQ(file.ReadUInt(), 7u);
    EXPECT_EQ(file.ReadString(), "name");
    EXPECT_EQ(file.ReadVector3(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(file.IsEof());
    // Reading beyond the end yields zero, so callers can't tell it from a stored zero without
    // checking IsEof.
    EXPECT_EQ(file.ReadUInt(), 0u);

    SharedPtr<TestLog> log(new TestLog(context_));
    File missing(context_, dir_ + "missing.bin");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(log->CountErrorsContaining("missing.bin"), 1);
}

TEST(Buffers, VectorBufferRoundTripOfEveryType)
{
    VectorBuffer buffer;
    buffer.WriteInt(-5);
    buffer.WriteUShort(65000);
    buffer.WriteUByte(200);
    buffer.WriteBool(true);
    buffer.WriteFloat(1.5f);
    buffer.WriteDouble(-2.25);
    // Needs more than 32 bits, so a value cut to an int on either side would show up. In the same
    // way 65000 and 200 exceed the signed ranges of their sizes.
    buffer.WriteInt64(-(1LL << 40));
    buffer.WriteIntVector2(IntVector2(3, -4));
    buffer.WriteIntRect(IntRect(1, 2, 3, 4));
    buffer.WriteRect(Rect(0.5f, 1.5f, 2.5f, 3.5f));
    buffer.WriteVector2(Vector2(1.0f, -1.0f));
    buffer.WriteVector4(Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    buffer.WriteQuaternion(Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    buffer.WriteColor(Color(0.1f, 0.2f, 0.3f, 0.4f));
    buffer.WriteBoundingBox(BoundingBox(Vector3(-1.0f, -2.0f, -3.0f), Vector3(1.0f, 2.0f, 3.0f)));
    buffer.WriteStringHash(StringHash("Position"));
    buffer.WriteBuffer({1, 2, 3});
    buffer.WriteVLE(300000);
    buffer.WriteLine("line one");
    buffer.WriteString("");

    MemoryBuffer reader(buffer.GetBuffer());
    EXPECT_EQ(reader.ReadInt(), -5);
    EXPECT_EQ(reader.ReadUShort(), 65000);
    EXPECT_EQ(reader.ReadUByte(), 200);
    EXPECT_TRUE(reader.ReadBool());
    EXPECT_EQ(reader.ReadFloat(), 1.5f);
    EXPECT_EQ(reader.ReadDouble(), -2.25);
    EXPECT_EQ(reader.ReadInt64(), -(1LL << 40));
    EXPECT_EQ(reader.ReadIntVector2(), IntVector2(3, -4));
    EXPECT_EQ(reader.ReadIntRect(), IntRect(1, 2, 3, 4));
    EXPECT_EQ(reader.ReadRect(), Rect(0.5f, 1.5f, 2.5f, 3.5f));
    EXPECT_EQ(reader.ReadVector2(), Vector2(1.0f, -1.0f));
    EXPECT_EQ(reader.ReadVector4(), Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(reader.ReadQuaternion(), Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(reader.ReadColor(), Color(0.1f, 0.2f, 0.3f, 0.4f));
    BoundingBox box = reader.ReadBoundingBox();
    EXPECT_EQ(box.min_, Vector3(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ(box.max_, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(reader.ReadStringHash(), StringHash("Position"));
    EXPECT_EQ(reader.ReadBuffer(), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(reader.ReadVLE(), 300000u);
    EXPECT_EQ(reader.ReadLine(), "line one");
    EXPECT_EQ(reader.ReadString(), "");
    // Proves that the reads consumed exactly what was written, including the bytes of the final
    // empty string, whose value alone would not reveal a skipped read.
    EXPECT_TRUE(reader.IsEof());
}

TEST(Buffers, BoundsAreKept)
{
    unsigned char storage[4] = {};
    MemoryBuffer fixed(storage, sizeof storage);
    EXPECT_TRUE(fixed.WriteUInt(0x01020304u));
    // Four bytes are already used, so the fifth is refused instead of growing the buffer, and the
    // stored value stays intact.
    EXPECT_FALSE(fixed.WriteUByte(1));
    fixed.Seek(0);
    EXPECT_EQ(fixed.ReadUInt(), 0x01020304u);

    const unsigned char constant[2] = {1, 2};
    MemoryBuffer readOnly(static_cast<const void*>(constant), 2);
    // The refused write must not move the position either: the next read still returns the first
    // byte, 1.
    EXPECT_FALSE(readOnly.WriteUByte(9));
    EXPECT_EQ(readOnly.ReadUByte(), 1);

    // A corrupt length prefix reads what is there instead of allocating its claim.
    VectorBuffer corrupt;
    // Claims 2147483647 bytes although a single one follows, so the expected result is just that
    // byte.
    corrupt.WriteVLE(0x7fffffffu);
    corrupt.WriteUByte(42);
    corrupt.Seek(0);
    EXPECT_EQ(corrupt.ReadBuffer(), (std::vector<unsigned char>{42}));

    VectorBuffer text;
    // Six characters, without the terminating null. "\r\n" counts as one line end, a lone "\r"
    // also ends a line, and the last line ends with the data.
    text.Write("a\r\nb\rc", 6);
    text.Seek(0);
    EXPECT_EQ(text.ReadLine(), "a");
    EXPECT_EQ(text.ReadLine(), "b");
    EXPECT_EQ(text.ReadLine(), "c");
}

TEST_F(FileSystemTest, LogWritesLevelsToItsFileAndAnnouncesThem)
{
    ASSERT_TRUE(fileSystem_->CreateDir(dir_));
    Log* log = context_->GetSubsystem<Log>();
    SharedPtr<TestLog> observer(new TestLog(context_));
    ASSERT_TRUE(log->Open(dir_ + "test.log"));
    log->SetLevel(LOG_INFO);
    log->SetQuiet(true);
    URHO3D_LOGDEBUG("hidden debug line");
    URHO3D_LOGINFO("visible info line");
    URHO3D_LOGWARNINGF("warning %d", 42);
    URHO3D_LOGERROR("error line");
    // Closing comes before reading so that the whole text is in the file.
    log->Close();

    // The observer receives the bare message text, while lines in the file carry a bracketed
    // prefix and the level name. The debug line is below LOG_INFO and reaches neither.
    EXPECT_EQ(observer->messages_, (std::vector<String>{"visible info line", "warning 42", "error line"}));
    EXPECT_EQ(observer->errors_, (std::vector<String>{"error line"}));
    File file(context_, dir_ + "test.log");
    String text = file.ReadText();
    EXPECT_FALSE(text.Contains("hidden debug line"));
    EXPECT_TRUE(text.Contains("INFO: visible info line\n"));
    EXPECT_TRUE(text.Contains("WARNING: warning 42\n"));
    EXPECT_TRUE(text.Contains("ERROR: error line\n"));
    EXPECT_TRUE(text.StartsWith("["));
}
