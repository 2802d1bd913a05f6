// The editor window's commands, found by the name of the element clicked, and the map files.

#include "editor/SceneEditor.h"

#include "app/Brimlok.h"
#include "battle/Unit.h"
#include "editor/EditorPanel.h"

#include "engine/core/StringUtils.h"
#include "engine/graphics/Light.h"
#include "engine/io/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/CollisionShape.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/LineEdit.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIEvents.h"

#include <algorithm>

using namespace Urho3D;

namespace
{

using Command = void (SceneEditor::*)();

}

// Turns a click into a command in two ways: by the element's name, looked up in the table, and by
// pointer for the three buttons of the file selector. It also notes in uiClickActive whether the
// click hit an element. The handlers for picking and dragging return early while that flag is set,
// and OnUIMouseClickEnd clears it.
void SceneEditor::OnUIMouseClick(StringHash /*eventType*/, VariantMap& eventData)
{
    UIElement* element = eventData[UIMouseClick::P_ELEMENT].GetPtr<UIElement>();
    // Stored before the early return, so a click without an element clears the flag instead of
    // leaving an old value behind.
    uiClickActive = element != nullptr;
    if (!element)
        return;

    struct Entry
    {
        const char* name;
        Command command;
    };
    // Names must match exactly, case included, or nothing runs. Each command is a method without
    // arguments, so what it needs comes from members and window fields.
    static const Entry commands[] = {
        {"Apply", &SceneEditor::ApplyPanel},
        {"Snap", &SceneEditor::ReadSnap},
        {"Rotate", &SceneEditor::ReadRotateBox},
        {"ColorUse", &SceneEditor::ReadColorUseBox},
        {"Add", &SceneEditor::AddObjectFromList},
        {"Del", &SceneEditor::DeleteSelected},
        {"MapSave", &SceneEditor::SaveMap},
        {"MapLoad", &SceneEditor::LoadMap},
        {"ModelBrowse", &SceneEditor::BrowseModel},
        {"MatBrowse", &SceneEditor::BrowseMaterial},
        {"DiffBrowse", &SceneEditor::BrowseTexture},
        {"ModelClear", &SceneEditor::ClearPreview},
        {"MatCreate", &SceneEditor::CreateMaterial},
        {"MatSave", &SceneEditor::SaveMaterial},
        {"ApplyMat", &SceneEditor::ApplyMaterialFromUI},
    };
    const std::string& name = element->GetName().Std();
    for (const Entry& entry : commands)
    {
        if (name == entry.name)
        {
            // Keeps the element alive should a command remove it from the UI.
            SharedPtr<UIElement> keep(element);
            (this->*entry.command)();
            break;
        }
    }

    // The selector's buttons are known by pointer, not by name, so they are tested apart from the
    // table.
    if (element == selectorOkButton || element == selectorCancelButton || element == selectorCloseButton)
        RunSelectorStep(element);
}

// Takes the panel's fields over into the selected unit. The position is read first but set last,
// and is then clamped; the fields that the clamp may have changed are shown again at the end. A
// selected node that has no unit is left as it is.
void SceneEditor::ApplyPanel()
{
    if (!selectedNode)
        return;
    Unit* unit = units.Find(selectedNode);
    if (!unit)
        return;
    UIElement* window = editorWindow;

    // A field whose text is no number leaves what it would set as it was.
    Vector3 position = Vector3::ZERO;
    // Taken before anything is written, as the fallback for each axis by itself. With the node at
    // (3, 0, 40), "abc" in XPos and "50" in ZPos, x stays 3 while z becomes 50.
    const Vector3 current = selectedNode->GetPosition();
    auto readCoordinate = [&](const char* fieldName, float& coordinate, float currentValue) {
        if (LineEdit* field = EditorPanel::FindLineEdit(window, fieldName))
        {
            if (!EditorPanel::ReadFloat(field->GetText(), coordinate))
                coordinate = currentValue;
        }
    };
    readCoordinate("XPos", position.x_, current.x_);
    readCoordinate("YPos", position.y_, current.y_);
    readCoordinate("ZPos", position.z_, current.z_);
    // Group, team and way go straight into the unit as typed. The limits for group and team are
    // applied later by ClampUnitPlacement; way has none.
    if (LineEdit* field = EditorPanel::FindLineEdit(window, "Group"))
        EditorPanel::ReadInt(field->GetText(), unit->group);
    if (LineEdit* field = EditorPanel::FindLineEdit(window, "Team"))
        EditorPanel::ReadInt(field->GetText(), unit->team);
    if (LineEdit* field = EditorPanel::FindLineEdit(window, "Way"))
        EditorPanel::ReadInt(field->GetText(), unit->way);

    if (LineEdit* field = EditorPanel::FindLineEdit(window, "Scale"))
    {
        // "1 1 1" does not undo a scale: the neutral values mean "leave it".
        const Vector3 scale = ToVector3(field->GetText());
        // ToVector3 gives zero for text with fewer than three values, so the test against ZERO
        // also covers an empty field. "2 2 2" passes both tests and is set.
        if (scale != Vector3::ONE && scale != Vector3::ZERO)
            selectedNode->SetScale(scale);
    }
    if (LineEdit* field = EditorPanel::FindLineEdit(window, "Color"))
    {
        // The text decides here, not the ColorUse box: a filled field turns colorUse on and an
        // empty one turns it off.
        if (!field->GetText().Empty())
        {
            unit->color = ToColor(field->GetText());
            unit->colorUse = true;
            ApplyUnitColor(unit, unit->color);
        }
        else
            unit->colorUse = false;
    }
    if (LineEdit* field = EditorPanel::FindLineEdit(window, "Life"))
    {
        // There are three outcomes: an empty field turns lifeUse off, a number is stored and turns
        // it on, and text that is no number changes neither the value nor the flag.
        if (field->GetText().Empty())
            unit->lifeUse = false;
        else if (EditorPanel::ReadFloat(field->GetText(), unit->life))
            unit->lifeUse = true;
    }

    // The typed position may lie outside the map, so it is set and then clamped at once. An x of
    // 45 ends as 30, and ShowNodePosition puts 30 into the field.
    selectedNode->SetPosition(position);
    ClampUnitPlacement(unit);
    // The panel shows where the unit ended up once kept on the map.
    ShowNodePosition(selectedNode);
    // Shown again because the clamp may have changed them: 40 typed as the group comes back as 32.
    // Way is not clamped, so its field already agrees.
    EditorPanel::SetText(window, "Group", String(unit->group));
    EditorPanel::SetText(window, "Team", String(unit->team));
}

// Reads the Snap box and, only while it is ticked, the step beside it. OnMouseMove uses both
// values, and each path that changes the step also leaves the field showing the step in use.
void SceneEditor::ReadSnap()
{
    UIElement* window = editorWindow;
    if (CheckBox* box = EditorPanel::FindCheckBox(window, "Snap"))
        snap = box->IsChecked();
    if (!snap)
        return;
    LineEdit* field = EditorPanel::FindLineEdit(window, "SnapValue");
    if (!field)
        return;
    if (field->GetText().Empty())
    {
        // An empty field means a step of 1, and it is filled in to say so.
        snapStep = 1.0f;
        field->SetText("1");
        return;
    }
    // Read into a copy, so that a failed read cannot disturb the step in use.
    float step = snapStep;
    if (!EditorPanel::ReadFloat(field->GetText(), step))
    {
        // Shows the step that stays in use instead of the text that is no number.
        field->SetText(String(snapStep));
        return;
    }
    snapStep = step;
    // Snapped divides by the step, so zero must not get through. Typed values such as "0" or "-2"
    // both become 0.1.
    if (snapStep < 0.1f)
    {
        snapStep = 0.1f;
        field->SetText("0.1");
    }
}

// Changes only the flag and leaves the node turned as it is. SaveMap and CopySelected take a
// rotation only from units with this flag, so clearing the box keeps the turn out of both.
void SceneEditor::ReadRotateBox()
{
    Unit* unit = units.Find(selectedNode);
    CheckBox* box = EditorPanel::FindCheckBox(editorWindow, "Rotate");
    if (unit && box)
        unit->rotateUse = box->IsChecked();
}

void SceneEditor::ReadColorUseBox()
{
    Unit* unit = units.Find(selectedNode);
    CheckBox* box = EditorPanel::FindCheckBox(editorWindow, "ColorUse");
    if (!unit || !box)
        return;
    // The model's tint follows with the next "Apply".
    unit->colorUse = box->IsChecked();
    // The field has to follow the box because ApplyPanel goes by the field alone. White text keeps
    // colorUse on at the next "Apply", and an empty field keeps it off.
    EditorPanel::SetText(editorWindow, "Color", unit->colorUse ? String("1 1 1 1") : String::EMPTY);
}

void SceneEditor::DeleteSelected()
{
    if (!selectedNode)
        return;
    units.Remove(selectedNode);
    // Cleared together with the unit, because the mouse and panel handlers use selectedNode
    // whenever it is not null.
    selectedNode = nullptr;
}

// Builds the path for both loading and saving. An empty result means "do nothing", and both
// callers return on it. With the data path "Data/" and the name "level1" the result is
// "Data/Game/map/level1.xml"; the data path must therefore end in a slash, and the name is typed
// without its extension.
std::string SceneEditor::MapFilePath() const
{
    LineEdit* field = EditorPanel::FindLineEdit(editorWindow, "MapName");
    if (!field || field->GetText().Empty() || !gApp)
        return std::string();
    if (!EditorPanel::StaysInsideFolder(field->GetText()))
    {
        URHO3D_LOGWARNING("Map name " + field->GetText() + " leads out of the map folder; nothing read or written");
        return std::string();
    }
    if (EditorPanel::NamesMapList(field->GetText()))
    {
        URHO3D_LOGWARNING("Map name " + field->GetText() + " is the game's map list, not a map; nothing read or written");
        return std::string();
    }
    return gApp->GetDataPath() + "Game/map/" + field->GetText().Std() + ".xml";
}

// Gathers the scene into mapData and writes it. The mapData of the last load is reused, not
// replaced, so the entries it keeps beside objects and lights are still there when Save runs.
void SceneEditor::SaveMap()
{
    // The battle spawns map objects in file order as it scrolls up the map.
    units.SortByDepth();
    const std::string path = MapFilePath();
    if (path.empty())
        return;

    // Built apart from mapData and moved in when complete. The unplaced records are copied into
    // it, not moved, so that unplacedObjects still has them for the next save.
    std::vector<std::unique_ptr<MapObject>> objects;
    for (const auto& unit : units.unitVector)
    {
        Node* node = unit->GetNode();
        if (!node)
            continue;
        auto object = std::make_unique<MapObject>();
        object->id = unit->id;
        object->group = unit->group;
        object->pos = node->GetPosition();
        object->hasRot = unit->rotateUse;
        if (unit->rotateUse)
            object->rot = TurnAngles(node);
        object->way = unit->way;
        object->scale = node->GetScale();
        object->hasColor = unit->colorUse;
        object->color = unit->color;
        object->color2 = unit->color2;
        // Life is stored without a flag beside it: PlaceMapObjects turns lifeUse on again only for
        // a value other than 0.
        if (unit->lifeUse)
            object->life = unit->life;
        objects.push_back(std::move(object));
    }
    // What could not be placed goes back in its place along the map, after units at its depth.
    for (const auto& object : unplacedObjects)
        objects.push_back(std::make_unique<MapObject>(*object));
    // The sort has to be stable. Units stand before the unplaced objects in the list, so of two
    // entries at z 120 the unit stays first; a plain sort could swap them or mix units of equal
    // depth.
    std::stable_sort(objects.begin(), objects.end(),
        [](const std::unique_ptr<MapObject>& a, const std::unique_ptr<MapObject>& b) { return a->pos.z_ < b->pos.z_; });

    if (!mapData)
        mapData = std::make_unique<MapData>();
    mapData->objects = std::move(objects);
    // The records are made anew from the light nodes, so the old ones go first; otherwise each
    // save would add the same lights again.
    ClearMapLights(mapData->lights);
    for (Node* node : lightNodes)
    {
        auto light = std::make_unique<MapLight>();
        light->pos = node->GetPosition();
        // The direction in which the node's forward axis points, which is what SetDirection takes
        // when PlaceMapLights reads the record back.
        light->dir = node->GetRotation() * Vector3::FORWARD;
        if (auto* component = node->GetComponent<Light>())
        {
            light->clr = component->GetColor();
            light->type = static_cast<int>(component->GetLightType());
        }
        mapData->lights.push_back(std::move(light));
    }

    std::string error;
    if (!mapData->Save(path, &error))
        URHO3D_LOGERROR(String("Could not save map ") + path.c_str() + ": " + error.c_str());
}

// Replaces the edited map with the one named in the panel. PlaceMapObjects fills both units and
// unplacedObjects, and ReportUnplaced reads the latter, so the report has to come last.
void SceneEditor::LoadMap()
{
    const std::string path = MapFilePath();
    if (path.empty())
        return;
    mapData = std::make_unique<MapData>();
    std::string error;
    // A map that cannot be read leaves the scene as it is.
    if (!mapData->Load(path, &error))
    {
        URHO3D_LOGERROR(String("Could not load map ") + path.c_str() + ": " + error.c_str());
        return;
    }

    // Whatever points at the old units has to go with them. That includes writtenTurns, whose keys
    // are node pointers and mean nothing once those nodes are gone.
    selectedNode = nullptr;
    units.Clear();
    unplacedObjects.clear();
    writtenTurns.clear();
    PlaceMapObjects();
    PlaceMapLights();
    ReportUnplaced(path);
}

// Puts everything the scene does not show into one warning, from two sources: records without a
// template in unplacedObjects, and entries that mapData could not read. It logs nothing when both
// are empty.
void SceneEditor::ReportUnplaced(const std::string& path) const
{
    std::string names;
    int count = 0;
    // The count is tested before it grows, so the first name gets no comma and each later one
    // does, as in "a, b, c".
    auto name = [&](const std::string& text) {
        names += (count++ ? ", " : "") + text;
    };
    for (const auto& object : unplacedObjects)
        name("\"" + object->id + "\" at z " + String(object->pos.z_).Std() + " (no template to make it from)");
    for (const MapKeptEntry& kept : mapData->keptEntries)
    {
        if (kept.name == "object")
            name("object \"" + kept.id + "\" (a value that is no number)");
        else
            name(kept.name + " (a value that is no number)");
    }
    if (count > 0)
        URHO3D_LOGWARNING(String("Map ") + path.c_str() + ": " + String(count) + " entries not placed, kept for saving: " +
            names.c_str());
}

// One turn can be written with different angles: (0, 180, 0) and (180, 0, 180) face the same way.
// Converting back from the quaternion could thus change the numbers of a unit nobody turned. While
// the node still has the remembered rotation, the remembered angles are returned; after a turn,
// new ones are worked out and remembered.
Vector3 SceneEditor::TurnAngles(Node* node)
{
    const Quaternion rotation = node->GetRotation();
    auto written = writtenTurns.find(node);
    if (written != writtenTurns.end() && written->second.rotation == rotation)
        return written->second.angles;
    const Vector3 angles = rotation.EulerAngles();
    writtenTurns[node] = WrittenTurn{rotation, angles};
    return angles;
}

// Makes a unit for each record of the loaded map. A record whose id yields no unit is copied to
// unplacedObjects, from where SaveMap writes it back.
void SceneEditor::PlaceMapObjects()
{
    for (const auto& object : mapData->objects)
    {
        std::unique_ptr<Unit> unit = SpawnUnit(object->id);
        if (!unit)
        {
            unplacedObjects.push_back(std::make_unique<MapObject>(*object));
            continue;
        }
        Node* node = unit->GetNode();
        // Placed units do not collide; the editor scene has no physics.
        node->RemoveComponent<CollisionShape>();
        node->SetPosition(object->pos);
        if (object->hasRot)
        {
            unit->SetRotateUse(true);
            const Quaternion rotation(object->rot.x_, object->rot.y_, object->rot.z_);
            node->SetRotation(rotation);
            // Keeps the angles as the file has them next to the rotation they produce, for
            // TurnAngles to hand back on saving.
            writtenTurns[node] = WrittenTurn{rotation, object->rot};
        }
        // A neutral scale in the record is not set, so the node keeps the scale it has from
        // SpawnUnit.
        if (object->scale != Vector3::ONE)
            node->SetScale(object->scale);
        if (object->hasColor)
        {
            unit->SetColorUse(true);
            unit->SetColor(object->color);
            unit->SetColor2(object->color2);
            ApplyUnitColor(unit.get(), object->color);
        }
        if (object->life != 0.0f)
        {
            unit->SetLifeUse(true);
            unit->SetLife(object->life);
        }
        else
            unit->SetLifeUse(false);
        unit->SetGroup(object->group);
        unit->SetWay(object->way);
        SettleUnit(unit.get(), 0.0001f, 0.0f);
        // Hands the unit over to the list and leaves the local pointer empty, so all setting up
        // has to be done before this.
        units.Add(std::move(unit));
    }
}

void SceneEditor::PlaceMapLights()
{
    // The nodes are taken out of the scene while the list still names them; emptying the list
    // first would leave the old lights shining.
    for (Node* node : lightNodes)
        node->Remove();
    lightNodes.clear();

    for (const auto& record : mapData->lights)
    {
        Node* node = scene->CreateChild("DirectionalLight");
        node->SetDirection(record->dir);
        node->SetPosition(record->pos);
        auto* light = node->CreateComponent<Light>();
        light->SetLightType(LIGHT_DIRECTIONAL);
        light->SetCastShadows(true);
        light->SetColor(record->clr);
        light->SetShadowBias(BiasParameters(0.00025f, 0.5f));
        light->SetShadowCascade(CascadeParameters(10.0f, 50.0f, 200.0f, 0.0f, 0.8f, 1.0f));
        lightNodes.push_back(node);
    }
    // The map's own lights show it as the battle will.
    if (workLightNode)
        workLightNode->SetEnabled(lightNodes.empty());
}

void SceneEditor::ClearMapLights(std::vector<std::unique_ptr<MapLight>>& lights)
{
    for (auto& light : lights)
        light.reset();
    lights.clear();
}
