/*
 * Checks that saving a material over an existing file either replaces it whole or leaves it
 * untouched with one logged error, and that techniques survive a save and load. The tests put old
 * content on disk, save a simple blue material over it, and compare the raw bytes or a freshly
 * loaded material. Write failures are provoked for real, by lowering the process's file size limit
 * for one scope.
 */
#include "graphics_Fixture.h"

#include <climits>
#include <csignal>
#include <sstream>
#include <sys/resource.h>

using namespace Urho3D;

namespace
{

class ResourceSaveTest : public GraphicsResourceTest
{
protected:
    void SetUp() override
    {
        GraphicsResourceTest::SetUp();
        WriteText("Techniques/NoTexture.xml", "<technique vs=\"LitSolid\" ps=\"LitSolid\"><pass name=\"base\"/></technique>");
    }

    // Returns the raw bytes. A file that cannot be opened gives an empty string, so compare
    // against content that is not empty.
    std::string ReadText(const std::string& name) const
    {
        std::ifstream file(dir_ / name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    SharedPtr<Material> BlueMaterial() const
    {
        SharedPtr<Material> material(new Material(context_));
        material->SetShaderParameter("MatDiffColor", Vector4(0.0f, 0.0f, 1.0f, 1.0f));
        return material;
    }
};

/// Lets writes fail with EFBIG past `bytes` instead of ending the process, for one scope.
class FileSizeLimit
{
public:
    // The signal is ignored before the limit drops, since SIGXFSZ ends the process by default.
    // Only the soft limit changes, so the old value can be restored without privileges. It applies
    // to every file the process writes meanwhile, so keep the scope small.
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order, so that the low limit is never in force with the old signal
    // handling.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}

TEST_F(ResourceSaveTest, AFailedWriteLeavesTheOldFileAsItWasAndSaysWhy)
{
    const std::string old = "<material><parameter name=\"MatDiffColor\" value=\"1 0 0 1\"/></material>\n";
    // Written before the limit applies, as this text is itself longer than 32 bytes.
    WriteText("Materials/Kept.xml", old);
    {
        FileSizeLimit limit(32);
        EXPECT_FALSE(BlueMaterial()->SaveFile(Path("Materials/Kept.xml")));
    }
    EXPECT_EQ(ReadText("Materials/Kept.xml"), old);
    // A partly written temporary file must not stay behind either.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Materials/Kept.xml.saving"));
    EXPECT_EQ(log_->CountErrorsContaining("Could not save " + Path("Materials/Kept.xml") + ": cannot write"), 1);

    // A folder that is not there.
    EXPECT_FALSE(BlueMaterial()->SaveFile(Path("Missing/Blue.xml")));
    EXPECT_EQ(log_->CountErrorsContaining("Could not save " + Path("Missing/Blue.xml") + ": cannot create"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Missing"));
}

TEST_F(ResourceSaveTest, ASaveReplacesTheFileWholeEvenWhenItsNameOnlyJustFits)
{
    std::filesystem::create_directories(dir_ / "Materials");
    // NAME_MAX counts the last path component only: with 255, 251 letters plus ".xml" fill it
    // exactly. Appending ".saving" for a temporary file would make 262 and be refused, so saving
    // has to manage without that name.
    const std::string longest = "Materials/" + std::string(NAME_MAX - 4, 'm') + ".xml";
    for (const std::string& name : {std::string("Materials/Blue.xml"), longest})
    {
        SCOPED_TRACE(name.size());
        // The old content is longer than the saved material, so writing over it without truncating
        // would leave trailing spaces and a size of 4096.
        WriteText(name, std::string(4096, ' '));
        ASSERT_TRUE(BlueMaterial()->SaveFile(Path(name)));
        SharedPtr<Material> loaded(new Material(context_));
        ASSERT_TRUE(loaded->LoadFile(Path(name)));
        EXPECT_EQ(loaded->GetShaderParameter("MatDiffColor"), Variant(Vector4(0.0f, 0.0f, 1.0f, 1.0f)));
        EXPECT_LT(ReadText(name).size(), 4096u);
    }
    EXPECT_TRUE(log_->errors_.empty());
}

TEST_F(ResourceSaveTest, ANewMaterialSavedAsItIsKeepsItsPlainTechnique)
{
    std::filesystem::create_directories(dir_ / "Materials");
    ASSERT_TRUE(BlueMaterial()->SaveFile(Path("Materials/New.xml")));
    SharedPtr<Material> loaded(new Material(context_));
    ASSERT_TRUE(loaded->LoadFile(Path("Materials/New.xml")));
    // The new Material already held this technique before loading, so a count of one shows that
    // loading replaces the list and does not add to it.
    ASSERT_EQ(loaded->GetNumTechniques(), 1u);
    EXPECT_EQ(GetResourceName(loaded->GetTechnique(0)), "Techniques/NoTexture.xml");

    // A file without techniques has none: the default does not creep in beside the file's own.
    WriteText("Materials/Bare.xml", "<material/>");
    WriteText("Materials/Diff.xml", "<material><technique name=\"Techniques/Other.xml\"/></material>");
    WriteText("Techniques/Other.xml", "<technique vs=\"LitSolid\" ps=\"LitSolid\"><pass name=\"base\"/></technique>");
    // The same object is loaded again on purpose: its technique count goes from one to zero and
    // back to one, so nothing may carry over between loads.
    ASSERT_TRUE(loaded->LoadFile(Path("Materials/Bare.xml")));
    EXPECT_EQ(loaded->GetNumTechniques(), 0u);
    ASSERT_TRUE(loaded->LoadFile(Path("Materials/Diff.xml")));
    ASSERT_EQ(loaded->GetNumTechniques(), 1u);
    EXPECT_EQ(GetResourceName(loaded->GetTechnique(0)), "Techniques/Other.xml");
}
