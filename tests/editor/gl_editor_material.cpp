/*
 * Works the material window and its file selector through clicks and text fields, then checks the
 * preview model, its material and the saved file. A browse button opens the selector for one
 * purpose, and the accepted file becomes the preview model, fills the fields from a material or
 * names a texture. The fields are only text until "ApplyMat" carries them into the material of the
 * preview model, so most tests choose a model first, then create a material, edit fields and
 * apply. "MatSave" writes that material to a file, which can be chosen again to fill the window.
 */
#include "editor_Fixture.h"

#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/StaticModel.h"
#include "engine/graphics/Technique.h"
#include "engine/graphics/Texture.h"
#include "engine/resource/ResourceCache.h"
#include "engine/ui/FileSelector.h"
#include "engine/ui/Window.h"

#include <fstream>
#include <sstream>

using namespace Urho3D;

namespace
{

// Gives an empty string for a file that cannot be opened, in which no search finds anything, so a
// check that some text is absent needs the file to exist first.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}

class EditorMaterialTest : public EditorTest
{
protected:
    // Every test here starts with the material window open, by Ctrl+B.
    void SetUp() override
    {
        EditorTest::SetUp();
        // A failed ASSERT in the base set-up only returns from that function, so without this
        // check the keys would be sent to an editor that may not be there.
        if (HasFatalFailure())
            return;
        HoldKey(SDLK_LCTRL);
        PressKey(SDLK_b);
        ReleaseKey(SDLK_LCTRL);
        ASSERT_TRUE(editor->materialWindow->IsVisible());
    }

    Window* Selector() { return editor->fileSelector->GetWindow(); }

    // The button is clicked at its centre on the screen, so it has to be visible together with its
    // parents. A failed ASSERT leaves this helper only, and the test goes on.
    void ClickSelectorButton(UIElement* button)
    {
        ASSERT_TRUE(button->IsVisibleEffective());
        ClickAt(button->GetScreenPosition() + button->GetSize() / 2);
    }

    /// Opens the selector with a browse button and accepts the file `name` in the data folder.
    void Choose(const char* browse, const std::string& folder, const char* name)
    {
        // The selector must be closed before this click: a browse button closes an open selector
        // and does not open it for the new purpose.
        ClickElement(editor->materialWindow, browse);
        ASSERT_TRUE(Selector()->IsVisible());
        editor->fileSelector->SetPath(String(BIN_DIR) + "/Data/" + String(folder));
        editor->fileSelector->SetFileName(name);
        ClickSelectorButton(editor->selectorOkButton);
        EXPECT_FALSE(Selector()->IsVisible());
    }

    // Null without a preview node and also when the node has no model component, so tests check it
    // before they use the material.
    StaticModel* Preview()
    {
        return editor->previewNode ? editor->previewNode->GetComponent<StaticModel>() : nullptr;
    }
};

TEST_F(EditorMaterialTest, BrowseButtonsOpenAndCloseTheSelectorWithTheirFilters)
{
    ClickElement(editor->materialWindow, "MatBrowse");
    EXPECT_TRUE(Selector()->IsVisible());
    EXPECT_EQ("mat", editor->browsePurpose);
    EXPECT_EQ(std::vector<String>{"*.xml"}, editor->fileSelector->GetFilters());

    // Another browse button closes it and keeps what it was opened for.
    ClickElement(editor->materialWindow, "ModelBrowse");
    // The first click on "ModelBrowse" only closes the selector, so the purpose is still "mat".
    // The second click opens it and sets the purpose and filters for models.
    EXPECT_FALSE(Selector()->IsVisible());
    EXPECT_EQ("mat", editor->browsePurpose);

    ClickElement(editor->materialWindow, "ModelBrowse");
    EXPECT_EQ("model", editor->browsePurpose);
    EXPECT_EQ(std::vector<String>{"*.mdl"}, editor->fileSelector->GetFilters());
    ClickSelectorButton(editor->selectorCancelButton);
    EXPECT_FALSE(Selector()->IsVisible());
    EXPECT_EQ(nullptr, editor->previewNode);

    ClickElement(editor->materialWindow, "DiffBrowse");
    EXPECT_EQ("diff", editor->browsePurpose);
    const std::vector<String> images{"*.png", "*.jpg", "*.bmp", "*.*"};
    EXPECT_EQ(images, editor->fileSelector->GetFilters());
    // Index 0 means that "*.png" is the filter in use when the selector opens for images.
    EXPECT_EQ(0u, editor->fileSelector->GetFilterIndex());
    ClickSelectorButton(editor->selectorCloseButton);
    EXPECT_FALSE(Selector()->IsVisible());

    // Material commands without a preview model change nothing, not even the fields.
    SetMaterialField("TechName", "kept");
    ClickElement(editor->materialWindow, "MatCreate");
    ClickElement(editor->materialWindow, "ApplyMat");
    ClickElement(editor->materialWindow, "ModelClear");
    EXPECT_EQ("kept", MaterialFieldText("TechName"));
    // The file is accepted and the selector closes, but with no preview model to take the material
    // the fields stay as they were.
    Choose("MatBrowse", "Materials/", "Hull.xml");
    EXPECT_EQ("kept", MaterialFieldText("TechName"));
    EXPECT_EQ(nullptr, editor->previewNode);
}

TEST_F(EditorMaterialTest, ChosenModelStandsLeftOfTheCameraAndReplacesTheLastOne)
{
    editor->cameraNode->SetPosition(Vector3(5.0f, 50.0f, 60.0f));
    Choose("ModelBrowse", "Models/", "Box.mdl");
    ASSERT_NE(nullptr, Preview());
    EXPECT_EQ("blend", editor->previewNode->GetName());
    // With the camera at (5, 50, 60) the model is expected at x 0, on the ground, and at the
    // camera's own z of 60.
    EXPECT_EQ(Vector3(0.0f, 0.0f, 60.0f), editor->previewNode->GetPosition());
    EXPECT_NE(nullptr, Preview()->GetModel());
    EXPECT_EQ(std::string(BIN_DIR) + "/Data/Models/Box.mdl", editor->modelPath);

    Node* first = editor->previewNode;
    // Makes the old preview the picked node, so that replacing it must also clear `selectedNode`,
    // which would otherwise point to a node no longer in the scene.
    editor->selectedNode = first;
    Choose("ModelBrowse", "Models/", "Box.mdl");
    EXPECT_NE(nullptr, editor->previewNode);
    EXPECT_EQ(nullptr, editor->selectedNode);
    // Counts the scene's children by name, because a second preview left beside the first would
    // not show in `previewNode`.
    EXPECT_EQ(1u, [&] {
        unsigned count = 0;
        for (const auto& child : editor->scene->GetChildren())
            count += child->GetName() == "blend";
        return count;
    }());

    ClickElement(editor->materialWindow, "ModelClear");
    EXPECT_EQ(nullptr, editor->previewNode);
    EXPECT_EQ(nullptr, editor->scene->GetChild(String("blend")));
}

TEST_F(EditorMaterialTest, CreatedMaterialIsAppliedSavedAndLoadedBack)
{
    Choose("ModelBrowse", "Models/", "Box.mdl");
    ASSERT_NE(nullptr, Preview());
    // Fills the fields with default values and gives the model a new material. The two can differ
    // until the fields are applied, as the technique below shows.
    ClickElement(editor->materialWindow, "MatCreate");
    EXPECT_EQ("Techniques//notexture.xml", MaterialFieldText("TechName"));
    EXPECT_EQ("1 1 1 1", MaterialFieldText("MatDiffColor"));
    EXPECT_EQ("1 1 1 1", MaterialFieldText("MatSpecColor"));
    EXPECT_EQ("0 0 0 0", MaterialFieldText("MatEmissiveColor"));
    EXPECT_EQ("1 0 0 0", MaterialFieldText("UOffset"));
    EXPECT_EQ("0 1 0 0", MaterialFieldText("VOffset"));
    Material* created = Preview()->GetMaterial(0);
    ASSERT_NE(nullptr, created);
    // The fields wait for "ApplyMat"; until then the material has the engine's plain technique.
    ASSERT_NE(nullptr, created->GetTechnique(0));
    EXPECT_EQ("Techniques/NoTexture.xml", created->GetTechnique(0)->GetName());

    SetMaterialField("TechName", "Techniques/Diff.xml");
    SetMaterialField("MatDiffColor", "0.5 0.25 1 1");
    SetMaterialField("MatEmissiveColor", "0.1 0.2 0.3");
    SetMaterialField("VOffset", "");
    // A name that leads to no texture: applying it must leave the diffuse slot empty, not fail the
    // other fields.
    SetMaterialField("MatDiff", "Textures/Skybox.xml-not-a-texture");
    SetMaterialField("MatNorm", "");
    ClickElement(editor->materialWindow, "ApplyMat");
    Material* material = Preview()->GetMaterial(0);
    ASSERT_NE(nullptr, material->GetTechnique(0));
    EXPECT_EQ("Techniques/Diff.xml", material->GetTechnique(0)->GetName());
    EXPECT_EQ(Vector4(0.5f, 0.25f, 1.0f, 1.0f), material->GetShaderParameter("MatDiffColor").GetVector4());
    EXPECT_EQ(Vector4(1.0f, 1.0f, 1.0f, 1.0f), material->GetShaderParameter("MatSpecColor").GetVector4());
    // Three numbers are not a parameter value: they give zeros. An emptied field removes it.
    EXPECT_EQ(Vector4::ZERO, material->GetShaderParameter("MatEmissiveColor").GetVector4());
    // An empty variant also reads as a zero vector, so the type is what tells a parameter set to
    // zeros from one that was removed, like "VOffset" below.
    EXPECT_EQ(VAR_VECTOR4, material->GetShaderParameter("MatEmissiveColor").GetType());
    EXPECT_TRUE(material->GetShaderParameter("VOffset").IsEmpty());
    EXPECT_EQ(nullptr, material->GetTexture(TU_DIFFUSE));

    // A texture chosen with the selector goes into the diffuse field.
    Choose("DiffBrowse", "UI/icons/", "");
    // With an empty file name the selector closes but the field keeps its text, so the texture is
    // then typed in by hand.
    EXPECT_EQ("Textures/Skybox.xml-not-a-texture", MaterialFieldText("MatDiff"));
    SetMaterialField("MatDiff", "UI/Icons/cursor_ptr.png");
    ClickElement(editor->materialWindow, "ApplyMat");
    // `material` was fetched after the first apply and is still used here, so applying again must
    // change that same material and not put another in its place.
    ASSERT_NE(nullptr, material->GetTexture(TU_DIFFUSE));
    EXPECT_EQ("UI/Icons/cursor_ptr.png", material->GetTexture(TU_DIFFUSE)->GetName());
    // An empty field never removes a texture.
    SetMaterialField("MatDiff", "");
    ClickElement(editor->materialWindow, "ApplyMat");
    EXPECT_NE(nullptr, material->GetTexture(TU_DIFFUSE));

    // "MatSave" with an empty name writes nothing; with a name, the engine's material file.
    SetMaterialField("MatName", "");
    ClickElement(editor->materialWindow, "MatSave");
    const std::string saved = "Data/Materials/editortest_made.xml";
    // Listed before the file is written, so the entry is there even if an assertion ends the test
    // early.
    createdFiles.push_back(saved);
    SetMaterialField("MatName", "Materials/editortest_made.xml");
    ClickElement(editor->materialWindow, "MatSave");
    ASSERT_TRUE(std::filesystem::exists(saved));

    // A new material read straight from the file, so the values come from disk and not from the
    // material still on the model.
    SharedPtr<Material> loaded(new Material(context));
    ASSERT_TRUE(loaded->LoadFile(saved.c_str()));
    ASSERT_NE(nullptr, loaded->GetTechnique(0));
    EXPECT_EQ("Techniques/Diff.xml", loaded->GetTechnique(0)->GetName());
    EXPECT_EQ(Vector4(0.5f, 0.25f, 1.0f, 1.0f), loaded->GetShaderParameter("MatDiffColor").GetVector4());
    EXPECT_EQ(Vector4(1.0f, 0.0f, 0.0f, 0.0f), loaded->GetShaderParameter("UOffset").GetVector4());
    // The removed parameter is not in the file; a loaded material starts from the engine's defaults.
    EXPECT_EQ(std::string::npos, ReadText(saved).find("VOffset"));
    ASSERT_NE(nullptr, loaded->GetTexture(TU_DIFFUSE));
    EXPECT_EQ("UI/Icons/cursor_ptr.png", loaded->GetTexture(TU_DIFFUSE)->GetName());

    // Loading the saved file through the selector fills the window from it.
    for (const char* name : {"TechName", "MatDiffColor", "UOffset", "VOffset", "MatDiff", "MatName"})
        SetMaterialField(name, "");
    // The fields were emptied above, so whatever they show now must come from the file.
    Choose("MatBrowse", "Materials/", "editortest_made.xml");
    EXPECT_EQ("Materials/editortest_made.xml", editor->materialName);
    EXPECT_EQ("Materials/editortest_made.xml", MaterialFieldText("MatName"));
    EXPECT_EQ("Techniques/Diff.xml", MaterialFieldText("TechName"));
    EXPECT_EQ("0.5 0.25 1 1", MaterialFieldText("MatDiffColor"));
    EXPECT_EQ("1 0 0 0", MaterialFieldText("UOffset"));
    // The file has no "VOffset", so the field shows the value a loaded material starts with. It is
    // compared with `loaded` and not with a fixed text.
    EXPECT_EQ(loaded->GetShaderParameter("VOffset").ToString().Std(), MaterialFieldText("VOffset"));
    EXPECT_EQ("UI/Icons/cursor_ptr.png", MaterialFieldText("MatDiff"));
    EXPECT_EQ("UI/Icons/cursor_ptr.png", Preview()->GetMaterial(0)->GetTexture(TU_DIFFUSE)->GetName());
}

TEST_F(EditorMaterialTest, EmptyTechniqueGivesThePlainOneAndAChosenImageItsResourceName)
{
    Choose("ModelBrowse", "Models/", "Box.mdl");
    ASSERT_NE(nullptr, Preview());
    ClickElement(editor->materialWindow, "MatCreate");
    SetMaterialField("TechName", "");
    ClickElement(editor->materialWindow, "ApplyMat");
    ASSERT_NE(nullptr, Preview()->GetMaterial(0)->GetTechnique(0));
    auto* cache = context->GetSubsystem<ResourceCache>();
    // The cache hands out one object per resource, so equal pointers mean the same technique.
    EXPECT_EQ(cache->GetResource<Technique>("Techniques//notexture.xml"), Preview()->GetMaterial(0)->GetTechnique(0));

    // The selector works with the full path of the file, but the field must get the name relative
    // to the data folder, which the resource cache can look up.
    Choose("DiffBrowse", "UI/Icons/", "cursor_ptr.png");
    EXPECT_EQ("UI/Icons/cursor_ptr.png", MaterialFieldText("MatDiff"));
}

TEST_F(EditorMaterialTest, AParameterThatIsNoNumberIsRefused)
{
    Choose("ModelBrowse", "Models/", "Box.mdl");
    ASSERT_NE(nullptr, Preview());
    ClickElement(editor->materialWindow, "MatCreate");
    // Applies the default white first, so there is a known value for the refused texts to leave in
    // place.
    ClickElement(editor->materialWindow, "ApplyMat");
    Material* material = Preview()->GetMaterial(0);
    // The bad number is first, second and last in turn, so a check of a single component would not
    // do. Unlike a text with too few numbers, which gives zeros, these leave the old value.
    for (const char* text : {"nan 0 0 1", "1 inf 1 1", "1 1 1 -nan"})
    {
        SCOPED_TRACE(text);
        SetMaterialField("MatDiffColor", text);
        ClickElement(editor->materialWindow, "ApplyMat");
        EXPECT_EQ(Vector4::ONE, material->GetShaderParameter("MatDiffColor").GetVector4());
    }
    // One message for each of the three texts.
    EXPECT_EQ(3, log->Count({"MatDiffColor", "left as it was"}));
}
