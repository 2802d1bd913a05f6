/*
 * Builds a live battle object from its definition, fits its devices, creates its engine node and
 * takes all of it down again. The constructor copies the definition while there is no node yet;
 * only a successful Spawn gives the unit a place in the scene. Spawn and SpawnChild call each
 * other to build nested child objects, and one file-wide guard counts depth and units across that
 * recursion. FromNode goes the other way, from an engine node back to its unit, using the battle's
 * registry or the mark left by MarkNode.
 */
#include "battle/Unit.h"

#include "app/Brimlok.h"
#include "battle/Device.h"
#include "battle/SceneBattle.h"
#include "battle/UnitRandom.h"
#include "definitions/DeviceDefs.h"
#include "definitions/ObjectDefs.h"

#include "engine/io/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace Urho3D;

namespace
{

/// Object files may name an object among its own child objects, directly or through others; the
/// spawn then stops this many levels down instead of recursing until memory runs out.
constexpr int maxChildDepth = 8;
/// Child grids multiply at every level (up to 100 children per entry), so even a cut-off cycle
/// could ask for an astronomical number of units; one top-level spawn makes at most this many.
constexpr int maxChildUnits = 10000;

// Kept outside the units because each nested Spawn runs on a different Unit, yet all of them count
// against the same limits.
struct SpawnGuard
{
    int depth = 0;
    int childUnits = 0;
    bool logged = false;
};

SpawnGuard spawnGuard;

const StringHash unitVar("U");

bool IsWeapon(const Device& device)
{
    return device.def && (device.def->type == "gun" || device.def->type == "beam");
}

}

Unit::Unit(Context* context, const std::string& id) :
    GameObject(id),
    LogicComponent(context)
{
    if (const GameObject* def = FindObjectDef(id))
        ApplyDefinition(*def);
}

Unit::~Unit()
{
    // With the node removed and the pointer cleared first, GetNode gives null while the children
    // and devices below are destroyed.
    if (Node* node = GetNode())
    {
        node->Remove();
        SetDetachedNode(nullptr);
    }
    for (std::unique_ptr<Unit>& child : children)
        child.reset();
    children.clear();
    // Each device leaves the list before it goes, so the HUD refresh its last messages cause sees
    // only the devices that remain.
    while (!devices.empty())
    {
        std::unique_ptr<Device> device = std::move(devices.front());
        devices.erase(devices.begin());
        device.reset();
    }
}

void Unit::ApplyDefinition(const GameObject& def)
{
    id = def.id;
    type = def.type;
    typesub = def.typesub;
    next = def.next;
    hp = def.hp;
    life = def.hp;
    lifetime = def.lifetime;
    lifetimeTotal = def.lifetimeTotal;
    damage = def.damage;
    if (type == "ship" || type == "boss")
        shipOrBoss = 1;
    else if (type == "ammo")
        isAmmo = 1;
    // Must be set before the loop below, since AddDevice reads it to decide which weapons stay
    // fitted.
    weaponmax = def.weaponmax;

    for (const DeviceDef& entry : def.deviceDefs)
    {
        Device* device = AddDevice(entry.id);
        if (!device)
            continue;
        if (entry.reload.x_ > 0.0f)
        {
            // Two separate draws, so a reload of (2, 4) may give a period of 3.1 and a countdown
            // of 2.4. A lower bound of zero leaves the device's own values alone.
            device->period = RandomRange(entry.reload.x_, entry.reload.y_);
            device->countdown = RandomRange(entry.reload.x_, entry.reload.y_);
        }
        if (entry.hasAmmovel)
        {
            device->hasAmmoSpeed = true;
            device->ammoSpeed = entry.ammovel;
        }
        device->mountOffset += entry.pos;
        device->mountDir = entry.dir;
    }
}

// True means the unit has its node, even if children were left out or failed to spawn.
bool Unit::Spawn(Node* parent)
{
    // A unit keeps the node it was built with; building a second one would orphan the first.
    if (GetNode())
        return false;
    if (id.empty() || !gApp)
        return false;
    auto index = gApp->engineDefIndex.find(id);
    if (index == gApp->engineDefIndex.end() || index->second < 0 ||
        static_cast<std::size_t>(index->second) >= gApp->engineDefs.size())
        return false;
    const EngineDef* engineDef = gApp->engineDefs[static_cast<std::size_t>(index->second)].get();
    if (!engineDef)
        return false;

    Node* node = gApp->CreateObjectNode(parent, *engineDef);
    if (!node)
        return false;
    SetDetachedNode(node);

    const GameObject* def = FindObjectDef(id);
    if (!def || def->childDefs.empty())
        return true;

    // Only the outermost call resets the counters; a nested one arrives with a depth of at least
    // one and goes on counting.
    const bool outermost = spawnGuard.depth == 0;
    if (outermost)
    {
        spawnGuard.childUnits = 0;
        spawnGuard.logged = false;
    }
    // The top object enters at depth 0 and its children at 1, so descendants eight levels down
    // still get a node but no children of their own.
    if (spawnGuard.depth >= maxChildDepth)
    {
        if (!spawnGuard.logged)
        {
            spawnGuard.logged = true;
            URHO3D_LOGWARNINGF("Object '%s' nests its child objects more than %d levels deep; the deeper ones are left out",
                id.c_str(), maxChildDepth);
        }
        return true;
    }

    ++spawnGuard.depth;
    const Vector3 base = node->GetPosition();
    for (const std::unique_ptr<ChildObjectDef>& entry : def->childDefs)
    {
        if (!entry || entry->id.empty())
            continue;
        // Two zero counts mean a single child without a step. Otherwise the counts span a grid:
        // repeat (3, 2) with repeatstep (4, 5) gives six children, at x steps 0, 4, 8 and z steps
        // 0, 5.
        if (entry->repeat.x_ == 0 && entry->repeat.y_ == 0)
        {
            SpawnChild(*entry, base, 0.0f, 0.0f);
            continue;
        }
        for (int i = 0; i < entry->repeat.x_; ++i)
        {
            for (int j = 0; j < entry->repeat.y_; ++j)
                SpawnChild(*entry, base, static_cast<float>(i) * entry->repeatstep.x_,
                    static_cast<float>(j) * entry->repeatstep.y_);
        }
    }
    --spawnGuard.depth;
    return true;
}

void Unit::SpawnChild(const ChildObjectDef& entry, const Vector3& base, float dx, float dz)
{
    Node* node = GetNode();
    if (!node)
        return;
    if (spawnGuard.childUnits >= maxChildUnits)
    {
        if (!spawnGuard.logged)
        {
            spawnGuard.logged = true;
            URHO3D_LOGWARNINGF("Object '%s' asks for more than %d child objects; the rest are left out", id.c_str(),
                maxChildUnits);
        }
        return;
    }
    ++spawnGuard.childUnits;

    std::unique_ptr<Unit> child(new Unit(context_, entry.id));
    // The child is built in the scene rather than under this unit's node, so it does not inherit
    // this node's movement; Update places it from parentOffset instead.
    if (!child->Spawn(node->GetScene()))
        return;
    Node* childNode = child->GetNode();
    // Children are owned here and not added to the battle's registry, so FromNode finds them by
    // this mark.
    MarkNode(childNode, child.get());
    child->parent = this;
    // A zero rotation or scale counts as not given; applying a zero scale would shrink the child
    // to nothing.
    if (entry.rot != Vector3::ZERO)
        childNode->Rotate(Quaternion(entry.rot.x_, entry.rot.y_, entry.rot.z_), TS_LOCAL);
    if (entry.scale != Vector3::ZERO)
        childNode->Scale(entry.scale);
    child->parentOffset = Vector3(entry.pos.x_ + dx, entry.pos.y_, entry.pos.z_ + dz);
    childNode->SetPosition(base + child->parentOffset);
    children.push_back(std::move(child));
}

// The new device is fitted first, then the oldest weapon gives way: with a limit of 2 and guns A
// and B, fitting C leaves B and C. With a limit of 0 the new gun itself goes, and the result is
// null.
Device* Unit::AddDevice(const std::string& deviceId)
{
    std::unique_ptr<Device> device(new Device(this, deviceId));
    device->def = FindDeviceDef(deviceId);
    if (!device->def)
        return nullptr;
    device->Activate();
    Device* fitted = device.get();
    devices.push_back(std::move(device));

    unsigned weapons = 0;
    for (const std::unique_ptr<Device>& d : devices)
    {
        if (IsWeapon(*d))
            ++weapons;
    }
    if (weapons > weaponmax)
    {
        for (auto it = devices.begin(); it != devices.end(); ++it)
        {
            if (!IsWeapon(**it))
                continue;
            // Taken out of the list before it is destroyed, so nothing its destruction sets off
            // finds it among the fitted devices.
            std::unique_ptr<Device> removed = std::move(*it);
            devices.erase(it);
            if (removed.get() == fitted)
                fitted = nullptr;
            removed.reset();
            break;
        }
    }
    return fitted;
}

Unit* Unit::FromNode(Node* node)
{
    if (!node)
        return nullptr;
    if (gBattleScene)
    {
        if (Unit* unit = gBattleScene->units.Find(node))
            return unit;
    }
    return node->GetVar(unitVar).GetPtr<Unit>();
}

void Unit::MarkNode(Node* node, Unit* unit)
{
    if (node)
        node->SetVar(unitVar, Variant(static_cast<RefCounted*>(unit)));
}
