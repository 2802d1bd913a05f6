/*
 * Builds the world, the screens and the sounds of a battle and keeps the HUD in step with the
 * player's ship. CreateScene does this once, when the application starts: the world comes first,
 * then the HUD, end screen, intro and menu, then sky, camera and audio. Of those four screens the
 * intro alone is left visible. CreatePlayerShip later replaces the player with the chosen ship and
 * refreshes the panels, so it needs the world and fills the HUD only if its layout exists.
 */
#include "battle/SceneBattle.h"

#include "app/Brimlok.h"
#include "app/GameSettings.h"
#include "battle/Unit.h"
#include "definitions/ShipDefs.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundListener.h"
#include "engine/audio/SoundSource.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/DebugRenderer.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/Skybox.h"
#include "engine/graphics/StaticModel.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Zone.h"
#include "engine/io/Log.h"
#include "engine/math/BoundingBox.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/Window.h"

using namespace Urho3D;

// Set by the constructor, so it is null until the application object creates its battle scene.
SceneBattle* gBattleScene = nullptr;

namespace
{

struct BarSpec
{
    const char* name;
    Color color;
    IntVector2 position;
    IntVector2 size;
};

// The order is that of the `bars` array in CreateScene, which pairs the two by index; a bar added
// or moved here has to change there too. Ammo and battery take the same place on the screen.
const BarSpec barSpecs[] = {
    {"life", Color(0.0f, 1.0f, 0.0f, 0.8f), IntVector2(180, 64), IntVector2(20, 300)},
    {"speed", Color(0.3f, 0.0f, 0.3f, 0.8f), IntVector2(140, 64), IntVector2(20, 100)},
    {"ammo", Color(0.3f, 0.3f, 0.0f, 0.8f), IntVector2(100, 64), IntVector2(20, 0)},
    {"battery", Color(0.0f, 0.2f, 0.4f, 0.8f), IntVector2(100, 64), IntVector2(20, 100)},
};

/// The largest size of `picture`'s proportions that fits `screen`; `screen` itself for a picture
/// without a size.
IntVector2 FitInside(const IntVector2& picture, const IntVector2& screen)
{
    // Also keeps the divisions below from dividing by zero.
    if (picture.x_ <= 0 || picture.y_ <= 0)
        return screen;
    // Compares the two scale factors by cross-multiplying, without rounding; 64 bits keep the
    // products from overflowing. A 1920x1080 picture on a 1280x1024 screen gives 1382400 against
    // 1966080, so the width decides and the result is 1280x720. A 1024x768 picture on 2560x1080
    // gives 1966080 against 1105920, so the height decides: 1440x1080. Division rounds down, so
    // the result never exceeds the screen.
    const long long wide = static_cast<long long>(screen.x_) * picture.y_;
    const long long tall = static_cast<long long>(screen.y_) * picture.x_;
    if (wide <= tall)
        return IntVector2(screen.x_, static_cast<int>(wide / picture.x_));
    return IntVector2(static_cast<int>(tall / picture.y_), screen.y_);
}

void ShowTexture(UIElement* element, Texture2D* texture)
{
    // A null element or one that is not a Sprite is passed over, so callers can hand in the result
    // of GetChild unchecked.
    if (auto* sprite = dynamic_cast<Sprite*>(element))
        sprite->SetTexture(texture);
}

}

SceneBattle::SceneBattle(Context* context) :
    SceneBase(context)
{
    gBattleScene = this;
}

SceneBattle::~SceneBattle()
{
    // Units remove their nodes from `world`, so they go while it still exists; the members are then
    // released in reverse order of declaration, `world` last among them.
    ResetUnits();
    activeBoss = nullptr;
}

// Stops at the first thing the battle cannot do without and returns false; what was built up to
// then stays, and Start ends the program. Missing pictures, models and sounds do not stop it.
bool SceneBattle::CreateScene()
{
    if (!context_)
        return CannotBuild("no engine context");
    auto* cache = GetSubsystem<ResourceCache>();
    auto* ui = GetSubsystem<UI>();
    if (!cache || !ui)
        return CannotBuild("no resource cache or UI");

    world = std::make_shared<Scene>(context_);
    // The octree has to be there before any drawable is created, since drawables register with it
    // to be rendered.
    world->CreateComponent<Octree>();
    world->CreateComponent<DebugRenderer>();
    // The physics world starts with earth-like gravity, which would pull ships and shots down.
    if (auto* physics = world->CreateComponent<PhysicsWorld>())
        physics->SetGravity(Vector3::ZERO);

    Node* zoneNode = world->CreateChild("Zone");
    if (auto* zone = zoneNode->CreateComponent<Zone>())
    {
        // Ambient light and fog of a zone apply to what lies inside its box, here 2000 units along
        // each axis around the origin.
        zone->SetBoundingBox(BoundingBox(Vector3(-1000.0f, -1000.0f, -1000.0f), Vector3(1000.0f, 1000.0f, 1000.0f)));
        zone->SetAmbientColor(ambientColor);
        zone->SetFogColor(fogColor);
        zone->SetFogStart(fogStart);
        zone->SetFogEnd(fogEnd);
    }

    uiRoot = ui->GetRoot();
    // Elements without a style of their own look for one up the tree, so setting it on the root
    // serves the layouts added below.
    uiRoot->SetDefaultStyle(cache->GetResource<XMLFile>("UI/DefaultStyle.xml"));

    XMLFile* hudFile = cache->GetResource<XMLFile>("UI/scenebattle.xml");
    if (!hudFile)
        return CannotBuild("UI/scenebattle.xml cannot be loaded");
    hudLayout = ui->LoadLayout(hudFile);
    if (!hudLayout)
        return CannotBuild("UI/scenebattle.xml gives no layout");
    hudLayout->SetVisible(false);
    uiRoot->AddChild(hudLayout);
    // Has to follow the assignment of `hudLayout`; before that SetHudText does nothing.
    SetHudText("Lives", std::to_string(lives));

    const IntVector2 screenSize = GetScreenSize();
    XMLFile* endFile = cache->GetResource<XMLFile>("UI/scenebattleend.xml");
    if (!endFile)
        return CannotBuild("UI/scenebattleend.xml cannot be loaded");
    endLayout = ui->LoadLayout(endFile);
    if (!endLayout)
        return CannotBuild("UI/scenebattleend.xml gives no layout");
    endLayout->SetVisible(false);
    endLayout->SetSize(screenSize);
    uiRoot->AddChild(endLayout);

    introWindow = new Window(context_);
    introWindow->SetSize(screenSize);
    // The picture keeps its proportions, centred, with black bars where the window's differ.
    introWindow->SetColor(Color::BLACK);
    SharedPtr<Sprite> introPicture(new Sprite(context_));
    auto* introTexture = cache->GetResource<Texture2D>("UI/icons/intro.png");
    // Without the picture file the sprite covers the whole window.
    const IntVector2 pictureSize = introTexture
        ? FitInside(IntVector2(introTexture->GetWidth(), introTexture->GetHeight()), screenSize) : screenSize;
    introPicture->SetSize(pictureSize);
    // The position is relative to the intro window. For a 1280x720 picture on 1280x1024 it is (0,
    // 152), which leaves 152 black rows above and below.
    introPicture->SetPosition(Vector2(static_cast<float>((screenSize.x_ - pictureSize.x_) / 2),
        static_cast<float>((screenSize.y_ - pictureSize.y_) / 2)));
    introPicture->SetTexture(introTexture);
    introWindow->AddChild(introPicture);
    uiRoot->AddChild(introWindow);

    XMLFile* menuFile = cache->GetResource<XMLFile>("UI/menu.xml");
    if (!menuFile)
        return CannotBuild("UI/menu.xml cannot be loaded");
    menuLayout = ui->LoadLayout(menuFile);
    if (!menuLayout)
        return CannotBuild("UI/menu.xml gives no layout");
    menuLayout->SetVisible(false);
    uiRoot->AddChild(menuLayout);
    for (const std::unique_ptr<ShipDef>& ship : shipCatalog)
    {
        // The menu layout names its entries after ship ids. A ship without an entry is left out of
        // the menu, and an entry without a ship keeps what the layout gave it.
        UIElement* entry = menuLayout->GetChild(String(ship->id.c_str()));
        if (!entry)
            continue;
        ShowTexture(entry->GetChild("Icon"), cache->GetResource<Texture2D>(String(GetIconPath(ship->icon).c_str())));
        if (auto* caption = dynamic_cast<Text*>(entry->GetChild("Text")))
            caption->SetText(String(ship->caption.c_str()));
    }

    // Loaded once for its resources and then let go: nothing shows it.
    XMLFile* buttonFile = cache->GetResource<XMLFile>("UI/scenebattlebtn.xml");
    if (!ui->LoadLayout(buttonFile))
        return CannotBuild("UI/scenebattlebtn.xml gives no layout");

    SharedPtr<UIElement>* bars[] = {&lifeBar, &speedBar, &ammoBar, &batteryBar};
    for (unsigned i = 0; i < 4; ++i)
    {
        const BarSpec& spec = barSpecs[i];
        SharedPtr<UIElement> bar(new Window(context_));
        bar->SetMinWidth(10);
        bar->SetAlignment(HA_CUSTOM, VA_CUSTOM);
        bar->SetName(spec.name);
        // Set before the size, which is clamped to these limits; 300 is also the starting height
        // of the tallest bar, life.
        bar->SetMaxSize(40, 300);
        bar->SetColor(spec.color);
        bar->SetPosition(spec.position);
        bar->SetSize(spec.size);
        bar->SetVisible(true);
        bar->SetPriority(1);
        hudLayout->AddChild(bar);
        *bars[i] = bar;
        if (i >= 2)
            hudLayout->UpdateLayout();
    }

    itemIcon = hudLayout->GetChild("Item");
    // This element is required, unlike "Health" and "Ship", which are skipped when the layout
    // lacks them.
    if (!itemIcon)
        return CannotBuild("UI/scenebattle.xml has no element \"Item\"");

    iconRepair = cache->GetResource<Texture2D>("UI/icons/repair.png");
    if (iconRepair)
        ShowTexture(itemIcon, iconRepair);
    iconEmpty = cache->GetResource<Texture2D>("UI/icons/empty.png");
    iconSpeed = cache->GetResource<Texture2D>("UI/icons/speed.png");
    iconAmmo = cache->GetResource<Texture2D>("UI/icons/ammo.png");
    iconBattery = cache->GetResource<Texture2D>("UI/icons/battery.png");
    iconGun1 = cache->GetResource<Texture2D>("UI/icons/gun1.png");
    iconGun2 = cache->GetResource<Texture2D>("UI/icons/gun2.png");
    iconGun3 = cache->GetResource<Texture2D>("UI/icons/gun3.png");
    iconLaser1 = cache->GetResource<Texture2D>("UI/icons/laser1.png");
    iconPlasma1 = cache->GetResource<Texture2D>("UI/icons/plasma1.png");
    ShowTexture(hudLayout->GetChild("Health"), iconRepair);
    uiRoot->UpdateLayout();

    skyNode = world->CreateChild("Sky");
    skyNode->SetScale(1500.0f);
    // A skybox is drawn around the camera wherever that goes, so the node never has to follow it.
    if (auto* skybox = skyNode->CreateComponent<Skybox>())
    {
        skybox->SetModel(cache->GetResource<Model>("Models/Box.mdl"));
        skybox->SetMaterial(cache->GetResource<Material>("Materials/Skybox.xml"));
    }

    cameraNode = world->CreateChild("Camera");
    if (auto* camera = cameraNode->CreateComponent<Camera>())
        camera->SetFarClip(300.0f);
    // Positional sounds are heard from the camera, not from the ship.
    auto* listener = cameraNode->CreateComponent<SoundListener>();
    auto* audio = GetSubsystem<Audio>();
    if (audio)
        audio->SetListener(listener);

    musicSource = world->CreateComponent<SoundSource>();
    // The type names tie a source to the gains set at the end of this method; a type spelled
    // differently would not follow its own volume setting.
    if (musicSource)
        musicSource->SetSoundType("Music");
    music = cache->GetResource<Sound>("Music/brimlok.ogg");
    soundExplosion = cache->GetResource<Sound>("Sound/explosion.ogg");
    soundGet = cache->GetResource<Sound>("Sound/get.ogg");
    soundRocker = cache->GetResource<Sound>("Sound/rocker.ogg");
    soundShoot = cache->GetResource<Sound>("Sound/shoot.ogg");
    soundLaser = cache->GetResource<Sound>("Sound/laser.ogg");
    soundPlasma = cache->GetResource<Sound>("Sound/plasma.ogg");
    soundBossBang = cache->GetResource<Sound>("Sound/bossbang.ogg");
    effectSource = world->CreateComponent<SoundSource>();
    if (effectSource)
        effectSource->SetSoundType("Effect");
    // A source plays one sound at a time and a new one cuts off the old. With its own source an
    // explosion does not silence a sound on `effectSource`.
    explosionSource = world->CreateComponent<SoundSource>();
    if (explosionSource)
        explosionSource->SetSoundType("Effect");

    if (music)
    {
        // Looping belongs to the sound resource, not to the source that plays it.
        music->SetLooped(true);
        if (musicSource)
            musicSource->Play(music);
    }

    if (audio)
    {
        // The engine multiplies the gain of a type by "Master": the default settings, 1.0 for
        // music and 0.5 for master, play music at half volume.
        audio->SetMasterGain("Music", gameSettings.sound_music);
        audio->SetMasterGain("Effect", gameSettings.sound_effect);
        audio->SetMasterGain("Master", gameSettings.sound_master);
    }
    return true;
}

// Logs the reason and returns false, so that CreateScene can report and leave in one statement.
bool SceneBattle::CannotBuild(const char* why)
{
    URHO3D_LOGERROR(String("The battle scene cannot be built: ") + why);
    return false;
}

Scene* SceneBattle::GetWorldScene()
{
    // The battle lives in its own `world`; the viewport and other callers have to ask here instead
    // of using the inherited `scene`.
    return world.get();
}

Node* SceneBattle::GetCameraNode()
{
    return cameraNode;
}

bool SceneBattle::CreatePlayerShip()
{
    // The old ship goes first, even if no new one can be made. `playerFlame` points to a child of
    // its node, so it must be cleared along with it.
    player.reset();
    playerFlame = nullptr;
    if (!world)
        return false;

    // Any other choice, an empty one included, flies ship01.
    const char* objectId = "ship01";
    if (chosenShip == "rocketship")
        objectId = "ship02";
    else if (chosenShip == "lasership")
        objectId = "ship03";

    // Held in a local until Spawn has succeeded, so `player` is either empty or a ship that stands
    // in the world.
    auto ship = std::make_unique<Unit>(context_, objectId);
    ship->label = "hero01";
    // A ship that cannot be built is of no use to anyone: it goes, and play goes on without one.
    if (!ship->Spawn(world.get()))
        return false;
    player = std::move(ship);

    Node* node = player->GetNode();
    node->SetPosition(Vector3::ZERO);
    player->team = TeamPlayer;
    player->velocity = Vector3(0.0f, 0.0f, 1.0f);
    playerFlame = node->GetChild("flameback");
    if (playerFlame)
    {
        // The flame is drawn just for cameras whose own view mask contains bit value 2; a camera
        // with the default mask, all bits set, shows it.
        if (auto* flameModel = playerFlame->GetComponent<StaticModel>())
            flameModel->SetViewMask(2);
    }
    player->autoFire = false;

    if (hudLayout)
    {
        if (auto* cache = GetSubsystem<ResourceCache>())
            ShowTexture(hudLayout->GetChild("Ship"),
                cache->GetResource<Texture2D>(String((GetIconPath(chosenShip) + ".png").c_str())));
    }

    // These read the new ship, so they come after `player` is assigned and set up.
    UpdateWeaponPanel();
    UpdateItemIcon();
    UpdateLifeBars();
    UpdateWeaponBars();
    return player != nullptr;
}

IntVector2 SceneBattle::GetScreenSize()
{
    // In full screen the window takes the display's size, whatever the settings asked for.
    auto* graphics = gApp ? gApp->GetSubsystem<Graphics>() : nullptr;
    if (graphics && graphics->GetWidth() > 0 && graphics->GetHeight() > 0)
        return IntVector2(graphics->GetWidth(), graphics->GetHeight());
    // Reached when there is no application or graphics yet, or the window has no size. Either side
    // is 0 if its parameter is not set.
    return IntVector2(GetEngineParameterInt("WindowWidth"), GetEngineParameterInt("WindowHeight"));
}

int SceneBattle::GetEngineParameterInt(const String& name)
{
    if (!gApp)
        return 0;
    const VariantMap& parameters = gApp->GetEngineParameters();
    auto it = parameters.find(StringHash(name));
    if (it == parameters.end())
        return 0;
    // Fractions are cut off, so 800.7 gives 800. Parameters of other types, booleans and strings
    // among them, count as not set.
    switch (it->second.GetType())
    {
    case VAR_INT:
    case VAR_FLOAT:
    case VAR_DOUBLE:
        return it->second.GetInt();
    default:
        return 0;
    }
}

std::string SceneBattle::GetIconPath(const std::string& name)
{
    // Adds the folder only; a name without a file ending, such as `chosenShip`, gets ".png" from
    // the caller.
    return "UI/icons/" + name;
}

void SceneBattle::SetHudText(const char* name, const std::string& text)
{
    if (!hudLayout)
        return;
    // Looks among the direct children of the HUD; a missing element or one that is not a Text is
    // ignored.
    if (auto* label = dynamic_cast<Text*>(hudLayout->GetChild(name)))
        label->SetText(String(text.c_str()));
}

void SceneBattle::SetActiveBoss(Unit* boss)
{
    // The plain pointer and the weak reference must change together: the reference is what later
    // tells whether the unit behind the pointer still exists. Null clears both.
    activeBoss = boss;
    activeBossRef = boss;
}

void SceneBattle::CheckActiveBoss()
{
    // A deleted boss expires the reference but leaves the plain pointer as it was. Call this
    // before using `activeBoss` whenever units may have been deleted since.
    if (activeBoss && activeBossRef.Expired())
        activeBoss = nullptr;
}
