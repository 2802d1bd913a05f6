// The material window: a preview model beside the camera, and materials made, loaded, edited
// and saved on it.

#include "editor/SceneEditor.h"

#include "app/Brimlok.h"
#include "editor/EditorPanel.h"

#include "engine/core/StringUtils.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/StaticModel.h"
#include "engine/graphics/Technique.h"
#include "engine/graphics/Texture2D.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/FileSelector.h"
#include "engine/ui/LineEdit.h"
#include "engine/ui/Window.h"

#include <cmath>

using namespace Urho3D;

namespace
{

// Stands in wherever no technique is named: CreateMaterial shows it in the window, and
// ApplyMaterialFromUI loads it when the field is empty.
const char* const defaultTechnique = "Techniques//notexture.xml";
// Each entry is both the name of a shader parameter and the name of the field that shows it, so
// the two must be spelled alike.
const char* const shaderParameters[] = {"MatDiffColor", "MatSpecColor", "MatEmissiveColor", "UOffset", "VOffset"};
// The position in this list is the number of the texture unit: "MatDiff" is unit 0 and "MatEmis"
// unit 3. Loading and applying both cast the index, so another order would send textures to the
// wrong units.
const char* const textureFields[] = {"MatDiff", "MatNorm", "MatSpec", "MatEmis"};

}

void SceneEditor::BrowseModel()
{
    Browse("model");
}

void SceneEditor::BrowseMaterial()
{
    Browse("mat");
}

void SceneEditor::BrowseTexture()
{
    Browse("diff");
}

// Opens the file selector and remembers what for. RunSelectorStep later learns only which button
// was clicked and picks the next step by this word, so a new purpose needs a branch there as well.
void SceneEditor::Browse(const char* purpose)
{
    Window* window = fileSelector ? fileSelector->GetWindow() : nullptr;
    if (!window)
        return;
    // Any of the three buttons closes an open selector, whatever it was opened for.
    if (window->IsVisible())
    {
        window->SetVisible(false);
        return;
    }
    browsePurpose = purpose;
    std::vector<String> filters;
    if (browsePurpose == "model")
        filters = {"*.mdl"};
    else if (browsePurpose == "mat")
        filters = {"*.xml"};
    else
        filters = {"*.png", "*.jpg", "*.bmp", "*.*"};
    // The 0 makes the first pattern the active one, "*.png" in the case of a texture.
    fileSelector->SetFilters(filters, 0);
    window->SetVisible(true);
    window->BringToFront();
}

// The second half of what Browse began. Cancel and close only hide the window, while OK hides it
// and passes the choice to the method that suits browsePurpose. Any other element changes nothing.
void SceneEditor::RunSelectorStep(UIElement* element)
{
    Window* window = fileSelector ? fileSelector->GetWindow() : nullptr;
    if (!window)
        return;
    if (element == selectorCancelButton || element == selectorCloseButton)
    {
        window->SetVisible(false);
        return;
    }
    if (element != selectorOkButton)
        return;
    if (browsePurpose == "model")
    {
        window->SetVisible(false);
        ShowChosenModel();
    }
    else if (browsePurpose == "mat")
    {
        window->SetVisible(false);
        LoadChosenMaterial();
    }
    else if (browsePurpose == "diff")
    {
        window->SetVisible(false);
        TakeChosenTexture();
    }
}

// Swaps the preview for the chosen model. The node is a child of the scene but is not added to
// units, so SaveMap does not write it as a map object.
void SceneEditor::ShowChosenModel()
{
    ClearPreview();
    if (!scene)
        return;
    modelPath = (fileSelector->GetPath() + fileSelector->GetFileName()).Std();
    previewNode = scene->CreateChild("blend");
    auto* model = previewNode->CreateComponent<StaticModel>();
    model->SetModel(GetSubsystem<ResourceCache>()->GetResource<Model>(String(modelPath)));
    if (cameraNode)
    {
        const Vector3 camera = cameraNode->GetPosition();
        // Five units to the left of the camera, at its depth and at height 0: a camera at (0, 20,
        // 100) puts the model at (-5, 0, 100).
        previewNode->SetPosition(Vector3(camera.x_ - 5.0f, 0.0f, camera.z_));
    }
}

// Reads the chosen file into the material on the preview model and then fills the window from the
// material, not from the file. Without a preview there is nothing to load onto, and the window
// stays as it is.
void SceneEditor::LoadChosenMaterial()
{
    StaticModel* model = PreviewModel();
    if (!model)
        return;
    materialName = (fileSelector->GetPath() + fileSelector->GetFileName()).Std();

    SharedPtr<Material> material(model->GetMaterial(0));
    if (material)
        material->ReleaseShaders();
    else
        material = new Material(context_);
    // What the file could not give stays as the material held it; the preview shows the result.
    material->LoadFile(String(materialName));
    model->SetMaterial(material);

    // A file inside the data folder becomes its resource name, the name "MatSave" writes under.
    const size_t materials = materialName.find("Materials/");
    // "D:/game/Data/Materials/stone.xml" is cut to "Materials/stone.xml". A path without that
    // folder is kept whole.
    if (materials != std::string::npos)
        materialName.erase(0, materials);

    UIElement* window = materialWindow;
    EditorPanel::SetText(window, "MatName", String(materialName));
    if (Technique* technique = material->GetTechnique(0))
        EditorPanel::SetText(window, "TechName", technique->GetName());
    for (const char* name : shaderParameters)
        ShowShaderParameter(material, name);
    for (unsigned unit = 0; unit < 4; ++unit)
    {
        if (Texture* texture = material->GetTexture(static_cast<TextureUnit>(unit)))
            EditorPanel::SetText(window, textureFields[unit], texture->GetName());
    }
}

void SceneEditor::TakeChosenTexture()
{
    // The chosen image goes into the diffuse field as a resource name, for "ApplyMat" to use; a file
    // outside every resource folder keeps its full path, which the resource cache also reads.
    String name = fileSelector->GetPath() + fileSelector->GetFileName();
    // Without a file name the text would be a bare folder, so the field is left alone.
    if (fileSelector->GetFileName().Empty())
        return;
    if (auto* cache = GetSubsystem<ResourceCache>())
    {
        for (const String& dir : cache->GetResourceDirs())
        {
            // The folder has to match from the first character, case included. With the folder
            // "C:/game/Data/", the file "C:/game/Data/Textures/a.png" becomes "Textures/a.png". An
            // empty folder would match every path and end the search with nothing cut, so it is
            // passed over.
            if (!dir.Empty() && name.Std().compare(0, dir.Length(), dir.Std()) == 0)
            {
                name = name.Substring(dir.Length());
                break;
            }
        }
    }
    EditorPanel::SetText(materialWindow, "MatDiff", name);
}

// Takes the preview out of the scene. The selection is dropped if it was the preview, as dragging
// would otherwise go on with a removed node. previewNode is set to null because the other methods
// take it as the sign that a preview exists.
void SceneEditor::ClearPreview()
{
    if (!previewNode)
        return;
    if (selectedNode == previewNode)
        selectedNode = nullptr;
    previewNode->Remove();
    previewNode = nullptr;
}

// The material commands ask here first and give up on null, which means that no model is being
// previewed.
StaticModel* SceneEditor::PreviewModel() const
{
    return previewNode ? previewNode->GetComponent<StaticModel>() : nullptr;
}

void SceneEditor::CreateMaterial()
{
    StaticModel* model = PreviewModel();
    if (!model)
        return;
    SharedPtr<Material> material(new Material(context_));
    model->SetMaterial(material);

    // The window shows a plain starting point; the material takes it with "ApplyMat".
    UIElement* window = materialWindow;
    EditorPanel::SetText(window, "TechName", defaultTechnique);
    EditorPanel::SetText(window, "MatDiffColor", "1 1 1 1");
    EditorPanel::SetText(window, "MatSpecColor", "1 1 1 1");
    EditorPanel::SetText(window, "MatEmissiveColor", "0 0 0 0");
    // Together these two leave the texture coordinates unchanged: each takes its own coordinate
    // once and mixes in none of the other, and the last number, the shift, is 0.
    EditorPanel::SetText(window, "UOffset", "1 0 0 0");
    EditorPanel::SetText(window, "VOffset", "0 1 0 0");
}

// Saves the material as the preview has it now, so edits in the fields count only after
// "ApplyMat". The name is taken below the data folder exactly as typed. Unlike a map name it must
// bring its own extension, as in "Materials/stone.xml".
void SceneEditor::SaveMaterial()
{
    StaticModel* model = PreviewModel();
    Material* material = model ? model->GetMaterial(0) : nullptr;
    LineEdit* field = EditorPanel::FindLineEdit(materialWindow, "MatName");
    if (!material || !field || field->GetText().Empty() || !gApp)
        return;
    if (!EditorPanel::StaysInsideFolder(field->GetText()))
    {
        URHO3D_LOGWARNING("Material name " + field->GetText() + " leads out of the data folder; nothing written");
        return;
    }
    material->SaveFile(String(gApp->GetDataPath()) + field->GetText());
}

// Carries the window's fields over to the preview's material: technique, parameters, then
// textures. A field that cannot be used does not stop the ones after it. An existing material is
// changed in place, so what is not set keeps its value.
void SceneEditor::ApplyMaterialFromUI()
{
    StaticModel* model = PreviewModel();
    if (!model)
        return;
    SharedPtr<Material> material(model->GetMaterial(0));
    if (!material)
        material = new Material(context_);
    auto* cache = GetSubsystem<ResourceCache>();
    UIElement* window = materialWindow;

    if (LineEdit* field = EditorPanel::FindLineEdit(window, "TechName"))
    {
        // An empty field asks for the default technique, while a name that cannot be loaded leaves
        // the technique the material already has.
        const String name = field->GetText().Empty() ? String(defaultTechnique) : field->GetText();
        if (Technique* technique = cache->GetResource<Technique>(name))
            material->SetTechnique(0, technique, 0, 0.0f);
    }
    for (const char* name : shaderParameters)
        ApplyShaderParameterFromUI(material, name);
    // A texture is only ever set here, never removed: an empty or unknown name leaves the unit.
    for (unsigned unit = 0; unit < 4; ++unit)
    {
        LineEdit* field = EditorPanel::FindLineEdit(window, textureFields[unit]);
        if (!field || field->GetText().Empty())
            continue;
        if (Texture2D* texture = cache->GetResource<Texture2D>(field->GetText()))
            material->SetTexture(static_cast<TextureUnit>(unit), texture);
    }
    // Matters for a material made above, which the model does not have yet.
    model->SetMaterial(material);
}

// An empty field takes the parameter off the material instead of setting it to zero. This mirrors
// ShowShaderParameter, which shows a parameter the material lacks as an empty field.
void SceneEditor::ApplyShaderParameterFromUI(Material* material, const String& name)
{
    if (!material)
        return;
    LineEdit* field = EditorPanel::FindLineEdit(materialWindow, name.CString());
    if (!field || field->GetText().Empty())
    {
        material->RemoveShaderParameter(name);
        return;
    }
    const Vector4 value = ToVector4(field->GetText());
    // "nan" and "inf" read as numbers, but no shader can draw with them: like a number field of the
    // editor window, the field is then refused and the parameter stays as it was.
    if (!std::isfinite(value.x_) || !std::isfinite(value.y_) || !std::isfinite(value.z_) || !std::isfinite(value.w_))
    {
        URHO3D_LOGWARNING("Shader parameter " + name + " is left as it was: " + field->GetText() + " is not four numbers");
        return;
    }
    material->SetShaderParameter(name, value);
}

// The value is shown as its plain text, four numbers with spaces between them for a Vector4, which
// is the form that ApplyShaderParameterFromUI reads back.
void SceneEditor::ShowShaderParameter(Material* material, const String& name)
{
    if (!material)
        return;
    EditorPanel::SetText(materialWindow, name.CString(), material->GetShaderParameter(name).ToString());
}
