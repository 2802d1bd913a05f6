#pragma once

#include "battle/SceneBase.h"
#include "definitions/MapData.h"

#include "engine/core/Ptr.h"
#include "engine/core/Str.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Urho3D
{
class FileSelector;
class Material;
class Node;
class StaticModel;
class UIElement;
}

struct MapLight;
class Unit;

/// The map and material editor's scene: the designer places units of the object definitions on a
/// map, edits them through the editor window, saves and loads map files and makes materials on a
/// preview model. Nothing here is simulated over time; only the camera moves by itself.
class SceneEditor : public SceneBase
{
public:
    explicit SceneEditor(Urho3D::Context* context);
    ~SceneEditor() override;

    bool CreateScene() override;
    Urho3D::Node* GetCameraNode() override;
    void OnUpdate(float timeStep) override;
    void OnMouseButtonDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    void OnMouseButtonUp(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    void OnMouseMove(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    void OnMouseWheel(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    void OnUIMouseClick(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    void OnUIMouseClickEnd(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    bool OnKeyDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    bool OnKeyUp(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;

    /// Writes the node's position into "XPos", "YPos" and "ZPos".
    void ShowNodePosition(Urho3D::Node* node);
    /// Keeps a unit on the map: x within [-30, 30], z within [0, 3000], group and team in range.
    void ClampUnitPlacement(Unit* unit);
    /// Places a unit of the object chosen in "ObjectList" below the camera.
    void AddObjectFromList();
    /// Gives the unit's model a private copy of its first material, tinted with `color`.
    void ApplyUnitColor(Unit* unit, const Urho3D::Color& color);
    /// Deletes every light record of a map document's list and leaves it empty.
    void ClearMapLights(std::vector<std::unique_ptr<MapLight>>& lights);

    /// The part of the window the 3D view has: all of it left of the editor window.
    Urho3D::IntRect ViewRect() const;

    /// Applies the material window to the preview model's material.
    void ApplyMaterialFromUI();
    /// Sets the shader parameter `name` from the material window's field of that name, or removes
    /// it when the field is empty.
    void ApplyShaderParameterFromUI(Urho3D::Material* material, const Urho3D::String& name);
    /// Writes the material's value of parameter `name` into the field of that name.
    void ShowShaderParameter(Urho3D::Material* material, const Urho3D::String& name);

    Urho3D::Node* cameraNode = nullptr;
    Urho3D::Node* skyNode = nullptr;
    Urho3D::Node* selectedNode = nullptr;
    Urho3D::Node* previewNode = nullptr;
    std::unique_ptr<MapData> mapData;
    std::string modelPath;
    std::string materialName;
    std::string browsePurpose;
    Urho3D::SharedPtr<Urho3D::UIElement> editorWindow;
    Urho3D::SharedPtr<Urho3D::UIElement> materialWindow;
    Urho3D::SharedPtr<Urho3D::FileSelector> fileSelector;
    Urho3D::UIElement* selectorOkButton = nullptr;
    Urho3D::UIElement* selectorCloseButton = nullptr;
    Urho3D::UIElement* selectorCancelButton = nullptr;
    bool uiClickActive = false;
    bool snap = false;
    float snapStep = 1.0f;
    Urho3D::Vector3 dragPosition;
    /// A soft light of the editor's own that shows units and the preview model while the scene has
    /// no map lights; it is never saved and goes out once a map brings lights of its own.
    Urho3D::Node* workLightNode = nullptr;
    /// Entries of the loaded map whose units could not be made (an unknown object, a broken
    /// template): written back with the next save, so that the map loses nothing.
    std::vector<std::unique_ptr<MapObject>> unplacedObjects;

private:
    /// The Euler angles a unit's turn was last read or written as, with the rotation they made. A
    /// rotation turned back into angles comes out a little different each time; while the node
    /// keeps that rotation, its angles are written as they were.
    struct WrittenTurn
    {
        Urho3D::Quaternion rotation;
        Urho3D::Vector3 angles;
    };

    /// The placed unit a node belongs to: its own node, a part of its model tree (a halo, a wing)
    /// or the node of one of its child units (a turret). Null for anything else.
    Unit* PlacedUnitOf(Urho3D::Node* node) const;
    /// Fits the 3D view beside the editor window, its camera wide enough to show the whole field.
    void FrameField();
    /// The rotation of a unit's node as Euler angles, as they were read when it is still so turned.
    Urho3D::Vector3 TurnAngles(Urho3D::Node* node);
    /// One log line naming the entries of the loaded map that are kept but not placed.
    void ReportUnplaced(const std::string& path) const;

    /// Runs the unit's placement update, which sets up its node and child units for display, and
    /// then puts the unit's own node back where the designer left it: the update's drift would
    /// otherwise move every unit a little further on each load and save.
    void SettleUnit(Unit* unit, float timeStep, float worldTimeStep);
    /// Spawns a unit of `id` under the scene; null (the unit deleted) when it cannot be spawned.
    std::unique_ptr<Unit> SpawnUnit(const std::string& id);
    void FillPanel(Unit* unit);
    void CopySelected();
    void PasteCopy();
    void ToggleMaterialWindow();

    void ApplyPanel();
    void ReadSnap();
    void ReadRotateBox();
    void ReadColorUseBox();
    void DeleteSelected();
    void SaveMap();
    void LoadMap();
    void PlaceMapObjects();
    void PlaceMapLights();
    /// The map file for the name typed into "MapName"; empty when there is no usable name.
    std::string MapFilePath() const;

    void BrowseModel();
    void BrowseMaterial();
    void BrowseTexture();
    /// Opens the file selector for `purpose` with its filters, or closes it when it is open.
    void Browse(const char* purpose);
    void RunSelectorStep(Urho3D::UIElement* element);
    void ShowChosenModel();
    void LoadChosenMaterial();
    void TakeChosenTexture();
    void ClearPreview();
    void CreateMaterial();
    void SaveMaterial();
    Urho3D::StaticModel* PreviewModel() const;

    std::unordered_map<const Urho3D::Node*, WrittenTurn> writtenTurns;
};
