// Working on the placed units with mouse and keys: picking, dragging, turning, adding, removing,
// copying and pasting.

#include "editor/SceneEditor.h"

#include "app/Brimlok.h"
#include "battle/Unit.h"
#include "editor/EditorCopyBuffer.h"
#include "editor/EditorPanel.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/OctreeQuery.h"
#include "engine/graphics/StaticModel.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

#include <cmath>
#include <cstdio>

using namespace Urho3D;

namespace
{

// Length of the picking ray in scene units; a hit at this distance or beyond counts as no hit.
constexpr float pickDistance = 250.0f;

// Longer text would be cut, not written past the end. The largest float in "%f" form takes 47
// characters with its sign, so the values passed here fit.
String Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return String(text);
}

// The longest int, -2147483648, has 11 characters, so 16 leave room for the closing zero.
String FormatInt(int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return String(text);
}

// Both values count as "no scale of its own". FillPanel shows them as an empty field and PasteCopy
// does not set them, in line with ApplyPanel, which passes over the same two.
bool IsNeutralScale(const Vector3& scale)
{
    return scale == Vector3::ONE || scale == Vector3::ZERO;
}

// Counts as 0 when the event carries no number.
float EventMotion(VariantMap& eventData, StringHash key)
{
    int value = 0;
    if (!EditorPanel::ReadEventNumber(eventData[key], value))
        return 0.0f;
    return static_cast<float>(value);
}

float Snapped(float value, float step)
{
    return std::trunc(value / step) * step;
}

}

// Picks what lies under the cursor with a ray through the 3D view. The old selection is dropped
// before the search, so a left press that hits nothing ends with nothing selected.
void SceneEditor::OnMouseButtonDown(StringHash /*eventType*/, VariantMap& eventData)
{
    // A press that belongs to the UI must not touch the selection, because the panel's commands
    // work on it.
    if (uiClickActive)
        return;
    int button = 0;
    if (!EditorPanel::ReadEventNumber(eventData[MouseButtonDown::P_BUTTON], button) || button != MOUSEB_LEFT)
        return;

    selectedNode = nullptr;

    auto* ui = GetSubsystem<UI>();
    if (!ui)
        return;
    const IntVector2 cursorPosition = ui->GetCursorPosition();
    Cursor* cursor = ui->GetCursor();
    // OnMouseButtonDown hides the cursor for a drag, so a press while it is hidden picks nothing.
    // The true limits the search to enabled elements; a disabled one does not block picking.
    if ((cursor && !cursor->IsVisible()) || ui->GetElementAt(cursorPosition, true))
        return;

    Node* viewCameraNode = gApp ? gApp->viewportCameraNode : nullptr;
    Scene* viewScene = gApp ? gApp->viewportScene : nullptr;
    Camera* camera = viewCameraNode ? viewCameraNode->GetComponent<Camera>() : nullptr;
    Octree* octree = viewScene ? viewScene->GetComponent<Octree>() : nullptr;
    // The 3D view has the part of the window beside the editor window.
    const IntRect view = ViewRect();
    if (view.Width() <= 0 || view.Height() <= 0 || !camera || !octree)
        return;
    // The left and top edges belong to the view and the right and bottom ones do not, which keeps
    // the fractions below at 0 or more and under 1.
    if (cursorPosition.x_ < view.left_ || cursorPosition.x_ >= view.right_ || cursorPosition.y_ < view.top_ ||
        cursorPosition.y_ >= view.bottom_)
        return;

    // The camera wants fractions of the view, not pixels. In a view from x 400 to 1600, a cursor
    // at x 1000 gives (1000 - 400) / 1200 = 0.5, the middle. The cast comes before the division,
    // which would otherwise drop the fraction.
    const Ray ray = camera->GetScreenRay(static_cast<float>(cursorPosition.x_ - view.left_) / view.Width(),
        static_cast<float>(cursorPosition.y_ - view.top_) / view.Height());
    std::vector<RayQueryResult> results;
    // Tests the triangles of a model and not just its box, so a click through a gap in a shape
    // reaches what lies behind it.
    RayOctreeQuery query(results, ray, RAY_TRIANGLE, pickDistance, DRAWABLE_GEOMETRY);
    octree->RaycastSingle(query);
    if (results.empty() || results[0].distance_ >= pickDistance)
        return;
    Node* node = results[0].drawable_ ? results[0].drawable_->GetNode() : nullptr;
    if (!node)
        return;

    // A click on any part of a placed object (a halo, a wing, a turret) picks the object itself.
    Unit* unit = PlacedUnitOf(node);
    if (unit)
        node = unit->GetNode();
    selectedNode = node;
    // The drag goes on from where the node stands. With an old value here, the first motion would
    // throw the node to the place of an earlier drag.
    dragPosition = node->GetPosition();

    // The preview model can be dragged and turned, but has no panel values.
    if (!unit)
        return;
    // Hidden only for a unit, for as long as the button is held; OnMouseButtonUp shows it again.
    if (cursor)
        cursor->SetVisible(false);
    FillPanel(unit);
}

// Shows a unit's values in the panel. Scale, colour and life appear as empty fields when they are
// neutral or not in use, and ApplyPanel reads an empty field the same way, so "Apply" right after
// a pick does not switch them on.
void SceneEditor::FillPanel(Unit* unit)
{
    UIElement* window = editorWindow;
    Node* node = unit->GetNode();
    EditorPanel::SetText(window, "UnitName", String(unit->id));
    EditorPanel::SetText(window, "Group", FormatInt(unit->group));
    EditorPanel::SetText(window, "Team", FormatInt(unit->team));
    EditorPanel::SetText(window, "Way", FormatInt(unit->way));
    ShowNodePosition(node);
    EditorPanel::SetChecked(window, "Rotate", unit->rotateUse);
    const Vector3& scale = node->GetScale();
    EditorPanel::SetText(window, "Scale", IsNeutralScale(scale) ? String::EMPTY : scale.ToString());
    EditorPanel::SetChecked(window, "ColorUse", unit->colorUse);
    EditorPanel::SetText(window, "Color", unit->colorUse ? unit->color.ToString() : String::EMPTY);
    EditorPanel::SetText(window, "Life", unit->lifeUse ? Format("%f", unit->life) : String::EMPTY);
}

void SceneEditor::OnMouseButtonUp(StringHash /*eventType*/, VariantMap& /*eventData*/)
{
    if (uiClickActive)
        return;
    auto* ui = GetSubsystem<UI>();
    if (Cursor* cursor = ui ? ui->GetCursor() : nullptr)
        cursor->SetVisible(true);
}

// Drags the selected node while the left button is held, or every placed unit with left Alt. The
// motion is split into a along x, b along the depth and c for the height, and the keys change
// these three before anything moves.
void SceneEditor::OnMouseMove(StringHash /*eventType*/, VariantMap& eventData)
{
    auto* input = GetSubsystem<Input>();
    if (uiClickActive || !input || !input->GetMouseButtonDown(MOUSEB_LEFT))
        return;

    // A pixel of motion is a tenth of a scene unit: x to the right, depth up the screen.
    float a = EventMotion(eventData, MouseMove::P_DX) / 10.0f;
    // Mouse motion is positive down the screen, which is why b and c are subtracted below: 20
    // pixels up give b = -2, and z grows by 2.
    float b = EventMotion(eventData, MouseMove::P_DY) / 10.0f;
    float c = 0.0f;
    bool snapping = snap;
    // Left Ctrl is for fine work: ten pixels move 0.1 units instead of 1, and snapping is off,
    // since such small motion would mostly vanish within a step.
    if (input->GetKeyDown(KEY_LCTRL))
    {
        a /= 10.0f;
        b /= 10.0f;
        snapping = false;
    }
    // Left Shift turns the up and down motion into height; sideways motion still goes along x.
    if (input->GetKeyDown(KEY_LSHIFT))
    {
        c = b;
        b = 0.0f;
    }

    if (input->GetKeyDown(KEY_LALT))
    {
        // The whole map moves together, unsnapped; the selection and the panel stay as they are.
        for (const auto& unit : units.unitVector)
        {
            Node* node = unit->GetNode();
            if (!node)
                continue;
            const Vector3 position = node->GetPosition();
            node->SetPosition(Vector3(position.x_ + a, position.y_ - c, position.z_ - b));
            SettleUnit(unit.get(), 0.0001f, 0.00001f);
        }
        return;
    }

    if (!selectedNode)
        return;
    // The unsnapped position keeps the slow motion that has not yet reached the next step.
    dragPosition = Vector3(dragPosition.x_ + a, dragPosition.y_ - c, dragPosition.z_ - b);
    // Only this copy is snapped. With a step of 1 and x at 4, three motions of 0.4 bring
    // dragPosition to 4.4, 4.8 and 5.2, and the node shows 4, 4 and 5. Snapping dragPosition
    // itself would hold the node at 4 for good.
    Vector3 target = dragPosition;
    if (snapping)
        target = Vector3(Snapped(target.x_, snapStep), Snapped(target.y_, snapStep), Snapped(target.z_, snapStep));
    selectedNode->SetPosition(target);
    // The preview model has no unit, so it is moved without being settled.
    if (Unit* unit = units.Find(selectedNode))
        SettleUnit(unit, 0.0001f, 0.00001f);
    ShowNodePosition(selectedNode);
}

// Turns the selected node about its own axes by a fixed angle for each wheel event: 30 degrees, or
// 15 with left Ctrl. Left Shift rolls it instead of yawing.
void SceneEditor::OnMouseWheel(StringHash /*eventType*/, VariantMap& eventData)
{
    if (!selectedNode)
        return;
    auto* input = GetSubsystem<Input>();
    const bool fine = input && input->GetKeyDown(KEY_LCTRL);
    const bool roll = input && input->GetKeyDown(KEY_LSHIFT);
    float angle = fine ? 15.0f : 30.0f;
    if (EventMotion(eventData, MouseWheel::P_WHEEL) > 0.0f)
        angle = -angle;
    if (roll)
        selectedNode->Roll(angle, TS_LOCAL);
    else
        selectedNode->Yaw(angle, TS_LOCAL);

    if (Unit* unit = units.Find(selectedNode))
    {
        // A turn counts only with this flag, since SaveMap and CopySelected pass over the rotation
        // of a unit without it. The box is ticked to match.
        unit->rotateUse = true;
        EditorPanel::SetChecked(editorWindow, "Rotate", true);
    }
}

void SceneEditor::OnUIMouseClickEnd(StringHash /*eventType*/, VariantMap& /*eventData*/)
{
    uiClickActive = false;
}

// Runs the editor's keys. The result is true only for Escape with no field in focus; keys that ran
// a command return false like all the rest.
bool SceneEditor::OnKeyDown(StringHash /*eventType*/, VariantMap& eventData)
{
    // Keys typed into a field belong to the field, Escape included.
    auto* ui = GetSubsystem<UI>();
    if (ui && ui->GetFocusElement())
        return false;
    int key = 0;
    if (!EditorPanel::ReadEventNumber(eventData[KeyDown::P_KEY], key))
        return false;

    auto* input = GetSubsystem<Input>();
    const bool ctrl = input && input->GetKeyDown(KEY_LCTRL);
    switch (key)
    {
    case KEY_ESCAPE:
        // The editor is left by closing its window, not by a stray Escape.
        return true;
    case KEY_KP_PLUS:
        AddObjectFromList();
        break;
    case KEY_KP_MINUS:
    case KEY_DELETE:
    case KEY_BACKSPACE:
        if (selectedNode)
        {
            units.Remove(selectedNode);
            selectedNode = nullptr;
        }
        break;
    case KEY_C:
        if (ctrl)
            CopySelected();
        break;
    case KEY_V:
        // An empty id means that nothing has been copied yet.
        if (ctrl && !editorCopyBuffer.id.empty())
            PasteCopy();
        break;
    case KEY_B:
        if (ctrl)
            ToggleMaterialWindow();
        break;
    default:
        break;
    }
    return false;
}

bool SceneEditor::OnKeyUp(StringHash /*eventType*/, VariantMap& /*eventData*/)
{
    return false;
}

void SceneEditor::ToggleMaterialWindow()
{
    if (materialWindow)
        materialWindow->SetVisible(!materialWindow->IsVisible());
}

// Takes values, not a pointer to the unit, so a copy can still be pasted after its original has
// been deleted. With no unit selected the last copy stays in the buffer.
void SceneEditor::CopySelected()
{
    Unit* unit = units.Find(selectedNode);
    Node* node = unit ? unit->GetNode() : nullptr;
    if (!node)
        return;
    EditorCopyBuffer& buffer = editorCopyBuffer;
    buffer.id = unit->id;
    buffer.group = unit->group;
    buffer.way = unit->way;
    buffer.rotateUse = unit->rotateUse;
    // Filled only when in use. PasteCopy tests rotateUse first, so angles left from an earlier
    // copy do no harm.
    if (unit->rotateUse)
        buffer.rotation = node->GetRotation().EulerAngles();
    buffer.scale = node->GetScale();
    buffer.colorUse = unit->colorUse;
    buffer.color = unit->color;
    // The buffer has no flag for life; 0 stands for "not in use", and PasteCopy turns it back into
    // that.
    buffer.life = unit->lifeUse ? unit->life : 0.0f;
}

// Makes a new unit from the buffer at the camera's x and z, at height 0, and adds it to the list
// once its values are set. If no unit can be made or there is no camera, nothing is added.
void SceneEditor::PasteCopy()
{
    const EditorCopyBuffer& buffer = editorCopyBuffer;
    std::unique_ptr<Unit> unit = SpawnUnit(buffer.id);
    if (!unit || !cameraNode)
        return;
    Node* node = unit->GetNode();
    const Vector3 camera = cameraNode->GetPosition();
    node->SetPosition(Vector3(camera.x_, 0.0f, camera.z_));
    SettleUnit(unit.get(), 0.00001f, 0.00001f);

    unit->group = buffer.group;
    unit->rotateUse = buffer.rotateUse;
    if (buffer.rotateUse)
        node->SetRotation(Quaternion(buffer.rotation.x_, buffer.rotation.y_, buffer.rotation.z_));
    if (!IsNeutralScale(buffer.scale))
        node->SetScale(buffer.scale);
    if (buffer.colorUse)
    {
        unit->colorUse = true;
        unit->color = buffer.color;
        ApplyUnitColor(unit.get(), buffer.color);
    }
    if (buffer.life != 0.0f)
    {
        unit->lifeUse = true;
        unit->life = buffer.life;
    }
    else
        unit->lifeUse = false;
    unit->way = buffer.way;
    units.Add(std::move(unit));
}

// Adds a unit of the kind selected in the list, whose item text serves as the id for SpawnUnit. A
// missing list, no selected item and an item of another type all come out of the casts as null and
// end at the same return.
void SceneEditor::AddObjectFromList()
{
    auto* objectList = editorWindow ? dynamic_cast<ListView*>(editorWindow->GetChild(String("ObjectList"), false)) : nullptr;
    auto* item = objectList ? dynamic_cast<Text*>(objectList->GetSelectedItem()) : nullptr;
    if (!item || !cameraNode)
        return;
    std::unique_ptr<Unit> unit = SpawnUnit(item->GetText().Std());
    if (!unit)
        return;
    const Vector3 camera = cameraNode->GetPosition();
    unit->GetNode()->SetPosition(Vector3(camera.x_, 0.0f, camera.z_));
    SettleUnit(unit.get(), 0.00001f, 0.00001f);
    units.Add(std::move(unit));
}

// "%g" gives six significant digits and no trailing zeros: 12.5 stays "12.5" and 1234.567 is shown
// as "1234.57", so the text can differ slightly from the node's position.
void SceneEditor::ShowNodePosition(Node* node)
{
    if (!node)
        return;
    const Vector3& position = node->GetPosition();
    EditorPanel::SetText(editorWindow, "XPos", Format("%g", position.x_));
    EditorPanel::SetText(editorWindow, "YPos", Format("%g", position.y_));
    EditorPanel::SetText(editorWindow, "ZPos", Format("%g", position.z_));
}

// Brings typed values back into range, both ends included: a z of 3500 becomes 3000 and a group of
// -5 becomes -1. The height has no limit here.
void SceneEditor::ClampUnitPlacement(Unit* unit)
{
    if (!unit)
        return;
    if (Node* node = unit->GetNode())
    {
        Vector3 position = node->GetPosition();
        position.x_ = Clamp(position.x_, -30.0f, 30.0f);
        position.z_ = Clamp(position.z_, 0.0f, 3000.0f);
        node->SetPosition(position);
    }
    unit->group = Clamp(unit->group, -1, 32);
    unit->team = Clamp(unit->team, 0, 1);
}

// Tints the first material of the model on the unit's own node; models on child nodes keep theirs.
// A unit without a node, model or material is passed over.
void SceneEditor::ApplyUnitColor(Unit* unit, const Color& color)
{
    Node* node = unit ? unit->GetNode() : nullptr;
    auto* model = node ? node->GetComponent<StaticModel>() : nullptr;
    Material* material = model ? model->GetMaterial(0) : nullptr;
    if (!material)
        return;
    // A copy of its own, so that tinting one unit leaves every other user of the material alone.
    SharedPtr<Material> tinted = material->Clone(String::EMPTY);
    tinted->SetShaderParameter("MatDiffColor", color);
    model->SetMaterial(0, tinted);
}
