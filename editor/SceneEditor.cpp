#include "editor/SceneEditor.h"

#include "app/Brimlok.h"
#include "battle/Unit.h"
#include "editor/EditorPanel.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Skybox.h"
#include "engine/graphics/Viewport.h"
#include "engine/graphics/Zone.h"
#include "engine/input/Input.h"
#include "engine/math/BoundingBox.h"
#include "engine/math/Quaternion.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/FileSelector.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/Window.h"

#include <cmath>

using namespace Urho3D;

namespace
{

// Serves both as the start position and as the target of the Home key.
const Vector3 cameraHome(5.0f, 50.0f, -30.0f);

// How far to each side of the camera the view shows the ground at its nearest, bottom edge: from
// the camera's x of 5, the field's objects lie within x -25 to 25 and so always in view.
constexpr float framedHalfWidth = 30.0f;
// The engine's own field of view, kept where the window is wide enough for the field.
constexpr float plainFov = 45.0f;
constexpr float widestFov = 120.0f;

// The vertical field of view whose bottom edge, seen from `height` above the ground at `pitch`
// degrees down, shows `halfWidth` to each side in a view of the aspect ratio `aspect`.
float FieldFov(float height, float pitch, float aspect, float halfWidth)
{
    const float down = pitch * M_DEGTORAD;
    const float room = height * aspect - halfWidth * std::cos(down);
    if (room <= 0.0f)
        return widestFov;
    const float halfTan = halfWidth * std::sin(down) / room;
    return Clamp(2.0f * std::atan(halfTan) * M_RADTODEG, plainFov, widestFov);
}

// The placement update of a unit and its child units, never their guns: a dragged unit runs it
// on every mouse move, and its reload would otherwise come round and fire.
void HoldFire(Unit& unit, std::vector<std::pair<Unit*, bool>>& held)
{
    held.emplace_back(&unit, unit.autoFire);
    unit.autoFire = false;
    for (const auto& child : unit.children)
    {
        if (child)
            HoldFire(*child, held);
    }
}

}

// Creates no engine object: in battle mode this scene is never set up.
SceneEditor::SceneEditor(Context* context) :
    SceneBase(context)
{
}

// The members go in reverse order: the selector, the two windows, the texts, the map document; the
// base then deletes the units while the engine scene that holds their nodes still exists.
SceneEditor::~SceneEditor() = default;

// Gives up at the first missing subsystem or layout. The camera node is made last, so a failed
// first call leaves none for OnUpdate to move.
bool SceneEditor::CreateScene()
{
    if (!context_)
        return false;

    scene = std::make_shared<Scene>(context_);
    // Comes before the zone, sky and light, which register with the octree to be drawn.
    scene->CreateComponent<Octree>();

    Node* zoneNode = scene->CreateChild("Zone");
    auto* zone = zoneNode->CreateComponent<Zone>();
    // Reaches 1000 units to each side of the origin; the ambient light and fog set here hold
    // inside it.
    zone->SetBoundingBox(BoundingBox(Vector3(-1000.0f, -1000.0f, -1000.0f), Vector3(1000.0f, 1000.0f, 1000.0f)));
    zone->SetAmbientColor(ambientColor);
    zone->SetFogColor(fogColor);
    zone->SetFogStart(fogStart);
    zone->SetFogEnd(fogEnd);

    auto* cache = GetSubsystem<ResourceCache>();
    auto* ui = GetSubsystem<UI>();
    if (!cache || !ui)
        return false;
    UIElement* root = ui->GetRoot();
    XMLFile* style = cache->GetResource<XMLFile>("UI/DefaultStyle.xml");
    // Set before the layouts load, because LoadLayout uses the root's style when it is given none.
    root->SetDefaultStyle(style);

    XMLFile* editorLayout = cache->GetResource<XMLFile>("UI/sceneeditor.xml");
    editorWindow = editorLayout ? ui->LoadLayout(editorLayout) : SharedPtr<UIElement>();
    if (!editorWindow)
        return false;
    root->AddChild(editorWindow);

    XMLFile* materialLayout = cache->GetResource<XMLFile>("UI/sceneblender.xml");
    materialWindow = materialLayout ? ui->LoadLayout(materialLayout) : SharedPtr<UIElement>();
    if (!materialWindow)
        return false;
    // Only hidden, so showing it later needs no new load.
    materialWindow->SetVisible(false);
    root->AddChild(materialWindow);

    fileSelector = new FileSelector(context_);
    fileSelector->SetDefaultStyle(style);
    fileSelector->SetButtonTexts("Ok", "Cancel");
    Window* selectorWindow = fileSelector->GetWindow();
    selectorWindow->SetVisible(false);
    selectorOkButton = fileSelector->GetOKButton();
    selectorCloseButton = fileSelector->GetCloseButton();
    selectorCancelButton = fileSelector->GetCancelButton();
    root->AddChild(selectorWindow);
    // In the middle of the screen, clear of both panels.
    selectorWindow->SetAlignment(HA_CENTER, VA_CENTER);
    root->UpdateLayout();

    EditorPanel::SetText(editorWindow, "MapName", String::EMPTY);

    // Filled once from gApp, so the object definitions must be loaded before this call.
    if (auto* objectList = dynamic_cast<ListView*>(editorWindow->GetChild(String("ObjectList"), false)))
    {
        // Shots and debris are made by other objects and never placed on a map.
        for (const auto& def : gApp->objectDefs)
        {
            if (!def || def->type == "ammo" || def->type == "trace")
                continue;
            auto* item = new Text(context_);
            item->SetStyle("ConsoleText");
            item->SetText(def->id);
            // The list shares ownership from here and keeps the item alive.
            objectList->AddItem(item);
        }
    }

    skyNode = scene->CreateChild("Sky");
    skyNode->SetScale(1500.0f);
    auto* skybox = skyNode->CreateComponent<Skybox>();
    skybox->SetModel(cache->GetResource<Model>("Models/Box.mdl"));
    skybox->SetMaterial(cache->GetResource<Material>("Materials/Skybox.xml"));

    // Without it a new map shows only the zone's dim ambient light.
    workLightNode = scene->CreateChild("EditorLight");
    workLightNode->SetDirection(Vector3(0.3f, -1.0f, 0.6f));
    auto* workLight = workLightNode->CreateComponent<Light>();
    workLight->SetLightType(LIGHT_DIRECTIONAL);
    workLight->SetColor(Color(0.75f, 0.75f, 0.75f, 1.0f));

    cameraNode = scene->CreateChild("Camera");
    cameraNode->CreateComponent<Camera>()->SetFarClip(300.0f);
    cameraNode->SetPosition(cameraHome);
    // Almost straight down: from height 50, the view centre meets height 0 about 50 / tan 80 = 8.8
    // units ahead.
    pitch = 80.0f;
    cameraNode->SetRotation(Quaternion(pitch, yaw, 0.0f));
    return true;
}

// Null until CreateScene has got as far as the camera.
Node* SceneEditor::GetCameraNode()
{
    return cameraNode;
}

void SceneEditor::OnUpdate(float timeStep)
{
    auto* input = GetSubsystem<Input>();
    if (!cameraNode || !input)
        return;
    FrameField();
    const float speed = input->GetKeyDown(KEY_LSHIFT) ? 100.0f : 20.0f;
    // W and S typed into a field are text, not flight.
    auto* ui = GetSubsystem<UI>();
    if (ui && ui->GetFocusElement())
        return;

    // The camera flies only along z, the way maps scroll; its height and angle stay.
    Vector3 position = cameraNode->GetPosition();
    const float step = speed * timeStep;
    if (input->GetKeyDown(KEY_W))
        position.z_ += step;
    if (input->GetKeyDown(KEY_S))
        position.z_ -= step;
    if (input->GetKeyDown(KEY_HOME))
        position = cameraHome;
    cameraNode->SetPosition(position);
}

IntRect SceneEditor::ViewRect() const
{
    auto* graphics = GetSubsystem<Graphics>();
    if (!graphics)
        return IntRect::ZERO;
    int right = graphics->GetWidth();
    if (editorWindow && editorWindow->IsVisible())
        right = Clamp(editorWindow->GetScreenPosition().x_, 1, right);
    return IntRect(0, 0, right, graphics->GetHeight());
}

void SceneEditor::FrameField()
{
    auto* renderer = GetSubsystem<Renderer>();
    Viewport* viewport = renderer ? renderer->GetViewport(0) : nullptr;
    Camera* camera = cameraNode ? cameraNode->GetComponent<Camera>() : nullptr;
    const IntRect rect = ViewRect();
    if (!viewport || !camera || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    // The editor window covers the right of the screen: the view lies beside it, not under it.
    if (viewport->GetRect() != rect)
        viewport->SetRect(rect);
    const float aspect = static_cast<float>(rect.Width()) / static_cast<float>(rect.Height());
    camera->SetAspectRatio(aspect);
    camera->SetFov(FieldFov(cameraHome.y_, pitch, aspect, framedHalfWidth));
}

void SceneEditor::SettleUnit(Unit* unit, float timeStep, float worldTimeStep)
{
    Node* node = unit ? unit->GetNode() : nullptr;
    if (!node)
        return;
    const Vector3 position = node->GetPosition();
    const Quaternion rotation = node->GetRotation();
    std::vector<std::pair<Unit*, bool>> held;
    HoldFire(*unit, held);
    unit->Update(timeStep, worldTimeStep, 0);
    for (const auto& [heldUnit, autoFire] : held)
        heldUnit->autoFire = autoFire;
    node->SetPosition(position);
    node->SetRotation(rotation);
}

Unit* SceneEditor::PlacedUnitOf(Node* node) const
{
    for (Node* part = node; part && part != scene.get(); part = part->GetParent())
    {
        if (Unit* unit = units.Find(part))
            return unit;
        // A child unit's node hangs from the scene itself; its owner is found through the unit.
        if (Unit* child = Unit::FromNode(part))
        {
            Unit* owner = child;
            while (owner->parent)
                owner = owner->parent;
            if (owner != child && owner->GetNode())
                return units.Find(owner->GetNode());
        }
    }
    return nullptr;
}

std::unique_ptr<Unit> SceneEditor::SpawnUnit(const std::string& id)
{
    if (!scene)
        return nullptr;
    auto unit = std::make_unique<Unit>(context_, id);
    // On failure the unit is destroyed here. On success the caller owns it, while the scene is
    // only lent and must outlive it.
    if (!unit->Spawn(scene.get()))
        return nullptr;
    return unit;
}
