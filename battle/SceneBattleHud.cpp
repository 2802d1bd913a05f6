/*
 * Applies the effect of a collected item and redraws the heads-up display. ApplyPickup changes
 * devices, life or boost, then calls the refresh methods, and HandleDeviceMessage calls some of
 * the same ones when a boost message arrives. Both reach the battle through gBattleScene and do
 * nothing while it is null. The refresh methods read the player, its devices and the item list
 * afresh on every call, so they must run after the change they are to show.
 */
#include "battle/SceneBattle.h"

#include "battle/Device.h"
#include "battle/Unit.h"
#include "definitions/DeviceDef.h"
#include "definitions/DeviceDefs.h"

#include "engine/graphics/Texture2D.h"
#include "engine/resource/ResourceCache.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIElement.h"

using namespace Urho3D;

namespace
{

// A full bar is 236 units high, so a life of 50 out of 100 gives 50 * 236 / 100 = 118.
const float fullBar = 236.0f;
const int barBottom = 300;

/// Height of a bar showing `value` of `full`: the integer part, in float arithmetic.
int BarHeight(float value, float full)
{
    return static_cast<int>(value * fullBar / full);
}

// Screen y grows downwards, so the top edge moves up by the height and the lower edge stays at
// 300. A height of 118 puts the top at 182.
void PlaceBar(UIElement* bar, int x, int height)
{
    if (!bar)
        return;
    bar->SetPosition(x, barBottom - height);
    bar->SetSize(20, height);
}

void ShowTexture(UIElement* element, Texture2D* texture)
{
    // The cast gives null for a null element as well as for one that is not a Sprite, so a
    // GetChild result can be passed in unchecked.
    if (auto* sprite = dynamic_cast<Sprite*>(element))
        sprite->SetTexture(texture);
}

bool IsWeaponType(const std::string& type)
{
    return type == "gun" || type == "beam";
}

}

void SceneBattle::ApplyPickup(Unit* collector)
{
    SceneBattle* scene = gBattleScene;
    if (!collector || !scene)
        return;

    // An empty item list has nothing to give.
    const std::string entry = scene->itemIndex < scene->items.size() ? scene->items[scene->itemIndex] : std::string();
    // Device definitions are tried first. The words "repair", "speed", "ammo" and "battery" count
    // only when no definition is found under that entry.
    if (const DeviceDef* found = entry.empty() ? nullptr : FindDeviceDef(entry))
    {
        Device* same = nullptr;
        for (const std::unique_ptr<Device>& device : collector->devices)
        {
            if (!device)
                continue;
            // A device without a definition compares as having an empty typesub. Both type and
            // typesub must agree for it to count as the same kind.
            const std::string typesub = device->def ? device->def->typesub : std::string();
            if (device->GetDeviceType() == found->type && typesub == found->typesub)
            {
                same = device.get();
                break;
            }
        }
        if (same)
        {
            // An owned device of the same kind is kept and takes over the new definition, so no
            // second one is added. The definition is set first so that it is in place when
            // Activate runs.
            same->def = found;
            same->Activate();
        }
        else
            collector->AddDevice(entry);
    }
    else if (entry == "repair")
        collector->life = collector->hp;
    else if (entry == "speed")
        collector->boost = collector->boostMax < 0.0f ? 0.0f : collector->boostMax;
    else if (entry == "ammo" && scene->player)
    {
        // Repair and speed act on the collector, while ammo and battery act on the devices of the
        // scene's player.
        for (const std::unique_ptr<Device>& device : scene->player->devices)
        {
            if (!device || device->GetDeviceType() != "gun")
                continue;
            // The factor is only ever lowered here: 1.0 becomes 0.64, but 0.5 stays 0.5.
            if (device->reloadBoostFactor > 0.64f)
                device->reloadBoostFactor = 0.64f;
            // Tops the shots up to the grant without taking any away: 3 left of 10 becomes 10,
            // while 12 left stays 12.
            if (device->reloadBoostGrant > device->reloadBoostShots)
                device->reloadBoostShots = device->reloadBoostGrant;
            // The label stands for the owner when there is one, otherwise the id.
            // HandleDeviceMessage compares this string with "hero01" and ignores other owners.
            const std::string& owner = device->owner->label.empty() ? device->owner->id : device->owner->label;
            HandleDeviceMessage({"on", "reload boost", "gun", "device", owner});
        }
        scene->UpdateWeaponBars();
    }
    else if (entry == "battery" && scene->player)
    {
        for (const std::unique_ptr<Device>& device : scene->player->devices)
        {
            if (!device)
                continue;
            // Works the opposite way to the reload factor: it is raised to at least 1.75, and a
            // higher value is kept.
            if (device->damageBoostFactor < 1.75f)
                device->damageBoostFactor = 1.75f;
            if (device->damageBoostGrant > device->damageBoostLeft)
                device->damageBoostLeft = device->damageBoostGrant;
            const std::string& owner = device->owner->label.empty() ? device->owner->id : device->owner->label;
            HandleDeviceMessage({"on", "damage boost", device->GetDeviceType(), "device", owner});
        }
        scene->UpdateWeaponBars();
    }

    // The index goes back to the first item after every pickup, even when the entry was empty or
    // matched nothing. It is reset before the icon is redrawn because UpdateItemIcon reads it.
    scene->itemIndex = 0;
    scene->UpdateItemIcon();
    scene->UpdateLifeBars();
    scene->UpdateWeaponPanel();
}

void SceneBattle::UpdateLifeBars()
{
    if (!player)
        return;
    const float life = player->life;
    const float hp = player->hp;
    PlaceBar(lifeBar, 180, BarHeight(life, hp));
    if (lifeBar)
    {
        // Yellow is what remains when no case below applies. With hp 100, a life of 100 is bright
        // green, 51 to 99 dark green, 25 to 50 yellow and below 25 dark red.
        Color color(1.0f, 1.0f, 0.0f, 0.8f);
        if (life == hp)
            color = Color(0.0f, 1.0f, 0.0f, 0.9f);
        else if (life > hp * 0.5f)
            color = Color(0.0f, 0.5f, 0.0f, 0.8f);
        else if (life < hp * 0.25f)
            color = Color(0.5f, 0.0f, 0.0f, 0.8f);
        lifeBar->SetColor(color);
    }
    PlaceBar(speedBar, 140, BarHeight(player->boost, player->boostMax));
}

void SceneBattle::UpdateWeaponBars()
{
    if (!player)
        return;
    // Each matching device places the same bar again, so with two guns the later one in the list
    // decides what is seen.
    for (const std::unique_ptr<Device>& device : player->devices)
    {
        if (!device)
            continue;
        if (device->GetDeviceType() == "gun")
            PlaceBar(ammoBar, 100,
                BarHeight(static_cast<float>(device->reloadBoostShots), static_cast<float>(device->reloadBoostGrant)));
        if (device->def && IsWeaponType(device->def->type))
            PlaceBar(batteryBar, 100, BarHeight(device->damageBoostLeft, device->damageBoostGrant));
    }
}

void SceneBattle::UpdateWeaponPanel()
{
    if (!player || !hudLayout)
        return;

    if (UIElement* weapon = hudLayout->GetChild("Weapon"))
    {
        for (const std::unique_ptr<Device>& device : player->devices)
        {
            // The first gun or beam in the list supplies the icon. Without one, the texture
            // already shown stays.
            if (device && IsWeaponType(device->GetDeviceType()))
            {
                if (auto* cache = GetSubsystem<ResourceCache>())
                    ShowTexture(weapon, cache->GetResource<Texture2D>(String(GetIconPath(device->deviceId) + ".png")));
                break;
            }
        }
    }

    // A lasting damage boost is what the "Ammo" sprite shows first; a reload boost shows while
    // no damage boost runs; nothing shows without either.
    if (UIElement* ammo = hudLayout->GetChild("Ammo"))
    {
        // The flags are gathered over all devices before choosing, because the two boosts may sit
        // on different devices.
        bool reload = false;
        bool damage = false;
        for (const std::unique_ptr<Device>& device : player->devices)
        {
            if (!device)
                continue;
            if (device->GetDeviceType() == "gun" && device->reloadBoostShots > 0)
                reload = true;
            if (device->damageBoostLeft > 0.0f)
                damage = true;
        }
        ShowTexture(ammo, damage ? iconBattery.Get() : reload ? iconAmmo.Get() : iconEmpty.Get());
    }

    ShowTexture(hudLayout->GetChild("Speed"), player->boost != 0.0f ? iconSpeed.Get() : iconEmpty.Get());
}

void SceneBattle::UpdateItemIcon()
{
    if (!itemIcon)
        return;
    if (itemIndex >= items.size())
    {
        // An empty item list gives nothing, and the icon says so.
        ShowTexture(itemIcon, iconEmpty);
        return;
    }
    if (auto* cache = GetSubsystem<ResourceCache>())
        ShowTexture(itemIcon, cache->GetResource<Texture2D>(String(GetIconPath(items[itemIndex]) + ".png")));
}

// The five strings are, in order, the event word, the boost name, the device type, the word
// "device" and the owner. The size is checked before any of them is indexed.
void SceneBattle::HandleDeviceMessage(const DeviceMessage& message)
{
    SceneBattle* scene = gBattleScene;
    if (!scene || message.size() != 5)
        return;
    if (message[4] != "hero01" || message[3] != "device" || !IsWeaponType(message[2]))
        return;
    if (message[1] != "reload boost" && message[1] != "damage boost")
        return;
    // Only the start or end of a boost can change the icons, so other event words just move the
    // bars and spare the texture lookups.
    if (message[0] == "on" || message[0] == "off")
    {
        scene->UpdateWeaponPanel();
        scene->UpdateWeaponBars();
    }
    else
        scene->UpdateWeaponBars();
}
