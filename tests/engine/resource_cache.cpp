/*
 * Checks how the resource cache finds, names, shares and releases resources, and how engine
 * start-up turns prefix, resource and autoload paths into the cache's folder list. The cache tests
 * share a fixture that registers the log, file system and cache in one context and then adds two
 * folders, Data before CoreData. A TestLog collects the errors, so the tests can count reports by
 * their text. The folder tests start an engine in a fresh context for each case and compare the
 * whole list, order included. Paths are compared as exact strings, which is why the constants are
 * normalised first.
 */
#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/io/File.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

#include "engine_TestLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace Urho3D;

namespace
{

// Works on the text alone: the path need not exist and symbolic links are not followed.
// "/x/bin/../resource/" becomes "/x/resource/", and the slash at the end is kept.
String Normal(const std::string& path)
{
    return String(std::filesystem::path(path).lexically_normal().string());
}

// ROOT and BIN end in a slash, so names are joined to them directly. Constants of one source file
// are initialised in the order written, so ROOT has to stay above DATA.
const String ROOT = Normal(std::string(TEST_DATA_DIR) + "/resource/");
const String DATA = ROOT + "Data/";
const String BIN = Normal(std::string(BIN_DIR) + "/");

class ResourceCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context_ = new Context();
        context_->RegisterSubsystem(new Log(context_));
        context_->RegisterSubsystem(new FileSystem(context_));
        context_->RegisterSubsystem(new ResourceCache(context_));
        // Gives the context a factory for XMLFile. Without it the cache could not create the
        // object, as the case of the unknown type below shows.
        XMLFile::RegisterObject(context_);
        log_ = new TestLog(context_);
        cache_ = context_->GetSubsystem<ResourceCache>();
        // A fatal failure in SetUp makes Google Test skip the test body, so the tests can rely on
        // both folders being there. Data is added first and wins for a name found in both.
        ASSERT_TRUE(cache_->AddResourceDir(DATA));
        // Given without a slash at the end, unlike DATA; both forms are accepted.
        ASSERT_TRUE(cache_->AddResourceDir(ROOT + "CoreData"));
    }

    SharedPtr<Context> context_;
    SharedPtr<TestLog> log_;
    // Not owned here. The context holds the cache, so the pointer is good only as long as context_
    // is.
    ResourceCache* cache_{};
};

}

TEST_F(ResourceCacheTest, LoadsOnceAndReturnsTheCachedObject)
{
    // GetExistingResource never loads, so it gives null until GetResource has brought the file in.
    EXPECT_EQ(cache_->GetExistingResource<XMLFile>("UI/TouchLayout.xml"), nullptr);
    XMLFile* layout = cache_->GetResource<XMLFile>("UI/TouchLayout.xml");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetName(), "UI/TouchLayout.xml");
    EXPECT_EQ(cache_->GetResource<XMLFile>("UI/TouchLayout.xml"), layout);
    EXPECT_EQ(cache_->GetExistingResource<XMLFile>("UI/TouchLayout.xml"), layout);

    // Folders are searched in the order they were added.
    XMLFile* core = cache_->GetResource<XMLFile>("Core.xml");
    ASSERT_NE(core, nullptr);
    // The attribute tells which folder's copy was read.
    EXPECT_EQ(core->GetRoot().GetAttribute("name"), "fromData");

    // A temporary resource is a fresh copy each time.
    SharedPtr<XMLFile> temp = cache_->GetTempResource<XMLFile>("UI/TouchLayout.xml");
    // A null pointer would differ from layout too, so it is ruled out before the comparison.
    ASSERT_TRUE(temp);
    EXPECT_NE(temp.Get(), layout);
}

TEST_F(ResourceCacheTest, NamesAreCleanedBeforeLookup)
{
    struct Case
    {
        String name_;
        const char* expected_;
    };
    // A name below a resource folder is cut down to its path relative to that folder. An absolute
    // name elsewhere stays absolute but is still tidied: "/elsewhere//models/../box.mdl" becomes
    // "/elsewhere/box.mdl". Backslashes, outer spaces, doubled slashes and dot parts vanish, and
    // so does a leading "..".
    const Case cases[] = {
        {"UI\\TouchLayout.xml", "UI/TouchLayout.xml"},
        {"./UI/TouchLayout.xml", "UI/TouchLayout.xml"},
        {"../UI/TouchLayout.xml", "UI/TouchLayout.xml"},
        {"UI//TouchLayout.xml", "UI/TouchLayout.xml"},
        {"UI/./TouchLayout.xml", "UI/TouchLayout.xml"},
        {" UI/TouchLayout.xml ", "UI/TouchLayout.xml"},
        {"Techniques//notexture.xml", "Techniques/notexture.xml"},
        {DATA + "UI/TouchLayout.xml", "UI/TouchLayout.xml"},
        {DATA + "UI/../UI//TouchLayout.xml", "UI/TouchLayout.xml"},
        {"/elsewhere//models/../box.mdl", "/elsewhere/box.mdl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cache_->SanitateResourceName(c.name_), c.expected_) << c.name_.CString();

    // All spellings of a name must lead to one cached object. If they did not, the same file would
    // be loaded several times and a change made through one name would be missed under another.
    XMLFile* layout = cache_->GetResource<XMLFile>("UI/TouchLayout.xml");
    for (const Case& c : cases)
    {
        // Rows with another expected name stand for other files and cannot give this object.
        if (String(c.expected_) == "UI/TouchLayout.xml")
        {
            EXPECT_EQ(cache_->GetResource<XMLFile>(c.name_), layout) << c.name_.CString();
        }
    }
    XMLFile* technique = cache_->GetResource<XMLFile>("Techniques//notexture.xml");
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(technique->GetName(), "Techniques/notexture.xml");
    EXPECT_TRUE(log_->errors_.empty());
}

TEST_F(ResourceCacheTest, AbsolutePathOutsideTheFoldersIsOpenedDirectly)
{
    // The process id keeps test runs at the same time from using one another's folder.
    std::string dir = std::filesystem::temp_directory_path().string() + "/ioe_cache_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    String fileName = String(dir) + "/Outside.xml";
    {
        // The inner block closes the file at its end, so the text is on disk before the cache
        // opens it.
        File file(context_, fileName, FILE_WRITE);
        ASSERT_TRUE(file.IsOpen());
        file.WriteLine("<outside/>");
    }
    // The doubled slash is deliberate input: the resource must be stored under the tidied absolute
    // name, and asking by that name afterwards must give the same object.
    XMLFile* outside = cache_->GetResource<XMLFile>(String(dir) + "//Outside.xml");
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->GetName(), fileName);
    EXPECT_EQ(outside->GetRoot().GetName(), "outside");
    EXPECT_EQ(cache_->GetResource<XMLFile>(fileName), outside);
    std::filesystem::remove_all(dir);
}

TEST_F(ResourceCacheTest, MissingOrBrokenResourceIsNullAndReportedOncePerName)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(cache_->GetResource<XMLFile>("UI/Missing.xml"), nullptr);
        EXPECT_EQ(cache_->GetResource<XMLFile>("Broken.xml"), nullptr);
    }
    // The backslash form is cleaned to the name already reported, so the count below stays at 1
    // after four requests.
    EXPECT_EQ(cache_->GetResource<XMLFile>("UI\\Missing.xml"), nullptr);
    EXPECT_EQ(log_->CountErrorsContaining("UI/Missing.xml"), 1);
    // A broken file may log more than one line on its first load, so only a minimum is asked for.
    // What counts is that a further request adds nothing to the number noted next.
    EXPECT_GE(log_->CountErrorsContaining("Broken.xml"), 1);
    const int brokenReports = log_->CountErrorsContaining("Broken.xml");
    EXPECT_EQ(cache_->GetResource<XMLFile>("Broken.xml"), nullptr);
    EXPECT_EQ(log_->CountErrorsContaining("Broken.xml"), brokenReports);

    // Without failure reporting nothing is logged.
    EXPECT_EQ(cache_->GetResource<XMLFile>("Other/Missing.xml", false), nullptr);
    EXPECT_EQ(log_->CountErrorsContaining("Other/Missing.xml"), 0);

    // A type without a factory is an error, not a crash.
    EXPECT_EQ(cache_->GetResource(StringHash("NoSuchType"), "UI/TouchLayout.xml"), nullptr);
    // The file itself exists, so the unregistered type is the only reason for the null result.
    EXPECT_EQ(log_->CountErrorsContaining("unknown resource type"), 1);
}

TEST_F(ResourceCacheTest, ReleaseKeepsResourcesStillInUseUnlessForced)
{
    // The shared pointer adds a reference of its own. Core.xml is left with the cache as its only
    // owner, which is the difference the plain release goes by.
    SharedPtr<XMLFile> held(cache_->GetResource<XMLFile>("UI/TouchLayout.xml"));
    ASSERT_TRUE(held);
    ASSERT_NE(cache_->GetResource<XMLFile>("Core.xml"), nullptr);

    cache_->ReleaseAllResources();
    EXPECT_EQ(cache_->GetExistingResource<XMLFile>("Core.xml"), nullptr);
    EXPECT_EQ(cache_->GetExistingResource<XMLFile>("UI/TouchLayout.xml"), held.Get());

    // Forcing drops the entry from the cache but does not destroy the object. The held reference
    // keeps it alive, so its document can still be read below.
    cache_->ReleaseAllResources(true);
    EXPECT_EQ(cache_->GetExistingResource<XMLFile>("UI/TouchLayout.xml"), nullptr);
    EXPECT_EQ(held->GetRoot().GetName(), "element");
}

namespace
{

// One start-up setting and the folder list it should give. Several entries within a setting are
// separated by semicolons, and expected_ is in search order.
struct FolderCase
{
    const char* label_;
    String prefixes_;
    String paths_;
    String autoload_;
    std::vector<String> expected_;
};

}

TEST(ResourceFolders, FoundUnderEachPrefix)
{
    // The way from the program folder to ROOT, worked out from the text alone. From
    // "/x/build/bin/" to "/x/tests/resource/" it is "../../tests/resource/".
    const String relativeRoot =
        String(std::filesystem::path(ROOT.Std()).lexically_relative(std::filesystem::path(BIN.Std())).string());
    // The order runs through the resource paths first and the prefixes second: with two prefixes,
    // both Data folders come before both CoreData folders. An absolute resource path is taken as
    // it is, without the prefix. For autoload, the folders inside the named one are added, here
    // Pack, and not the named folder itself.
    const FolderCase cases[] = {
        {"one prefix", ROOT, "Data;CoreData", "", {ROOT + "Data/", ROOT + "CoreData/"}},
        {"each prefix holding the folder", ROOT + ";" + ROOT + "Extra", "Data", "",
            {ROOT + "Data/", ROOT + "Extra/Data/"}},
        {"empty entry is the program folder", ";" + ROOT, "Data;CoreData", "",
            {BIN + "Data/", ROOT + "Data/", BIN + "CoreData/", ROOT + "CoreData/"}},
        {"relative to the program folder", relativeRoot, "Data", "", {ROOT + "Data/"}},
        {"absolute resource path", ROOT, ROOT + "Extra/Data", "", {ROOT + "Extra/Data/"}},
        {"autoload subfolders", ROOT, "Data", "Autoload", {ROOT + "Data/", ROOT + "Autoload/Pack/"}},
    };
    for (const FolderCase& c : cases)
    {
        // Each case gets its own context, so folders added by one case cannot appear in the next
        // one's list.
        SharedPtr<Context> context(new Context());
        Engine* engine = new Engine(context);
        VariantMap parameters;
        parameters[EP_HEADLESS] = true;
        parameters[EP_LOG_NAME] = "";
        parameters[EP_RESOURCE_PREFIX_PATHS] = c.prefixes_;
        parameters[EP_RESOURCE_PATHS] = c.paths_;
        parameters[EP_AUTOLOAD_PATHS] = c.autoload_;
        ASSERT_TRUE(engine->Initialize(parameters)) << c.label_;
        EXPECT_EQ(context->GetSubsystem<ResourceCache>()->GetResourceDirs(), c.expected_) << c.label_;
    }
}

TEST(ResourceFolders, DefaultsAreDataAndCoreDataBesideTheProgram)
{
    SharedPtr<Context> context(new Context());
    Engine* engine = new Engine(context);
    VariantMap parameters;
    parameters[EP_HEADLESS] = true;
    parameters[EP_LOG_NAME] = "";
    ASSERT_TRUE(engine->Initialize(parameters));
    // With no path settings given, the program's own folder must hold both Data and CoreData.
    EXPECT_EQ(context->GetSubsystem<ResourceCache>()->GetResourceDirs(),
        (std::vector<String>{BIN + "Data/", BIN + "CoreData/"}));
}

TEST(ResourceFolders, MissingFolderFailsInitialisationWithItsName)
{
    SharedPtr<Context> context(new Context());
    Engine* engine = new Engine(context);
    // Created before Initialize, so that it catches the error logged during start-up.
    SharedPtr<TestLog> log(new TestLog(context));
    VariantMap parameters;
    parameters[EP_HEADLESS] = true;
    parameters[EP_LOG_NAME] = "";
    parameters[EP_RESOURCE_PREFIX_PATHS] = ROOT;
    // Data does exist under ROOT, so the second entry alone is at fault. One folder that is not
    // found is enough to fail the whole start-up, and the error has to name it.
    parameters[EP_RESOURCE_PATHS] = "Data;NoSuchFolder";
    EXPECT_FALSE(engine->Initialize(parameters));
    EXPECT_FALSE(engine->IsInitialized());
    EXPECT_EQ(log->CountErrorsContaining("NoSuchFolder"), 1);
}
