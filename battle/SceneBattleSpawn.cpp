/*
 * Brings the map's units into the world as the battle clock reaches them, and drops an item for
 * each formation whose count has run out. SpawnMapObjects works through the map entries from
 * nextObject and stops at the first one not yet due, so the entries must be ordered by z to arrive
 * on time. Every entry handled uses up one groupSerial, and that number is the key in groupCount
 * and groupLastPos that lets DropGroupItems find a formation again.
 */
#include "battle/SceneBattle.h"

#include "battle/Unit.h"

#include "engine/graphics/Material.h"
#include "engine/graphics/StaticModel.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace Urho3D;

namespace
{

/// The map scrolls 4.5 units for every second of battle time.
const float scrollSpeed = 4.5f;
/// Where every map object comes in, whatever the z of its entry.
const float entryZ = 45.0f;

// The orders for one unit of a formation, together with `next`, the starting point of the unit
// after it.
struct WayStep
{
    float patrolMinX;
    float patrolMaxX;
    float patrolSpeed;
    Vector3 velocity;
    Vector3 next;
};

/// Patrol and velocity of the i-th ship of a formation at x, and where the next unit goes.
WayStep Way(int way, int i, const Vector3& at)
{
    const bool even = i % 2 == 0;
    switch (way)
    {
    // Builds pairs that patrol in opposite directions. Starting at x 0 and z 45, the units stand
    // at (0, 45), (5, 45), (-3, 50) and (2, 50), so each pair is 3 to the left of and 5 behind the
    // one before.
    case 1:
        return {-10.0f, 10.0f, even ? -9.0f : 9.0f, Vector3(0.0f, 0.0f, -0.5f),
            even ? Vector3(at.x_ + 5.0f, at.y_, at.z_) : Vector3(at.x_ - 8.0f, at.y_, at.z_ + 5.0f)};
    // The patrol band follows the unit's own place: at x 10 it runs from 7 to 13. The units stand
    // side by side, 5 apart.
    case 2:
        return {at.x_ - 3.0f, at.x_ + 3.0f, 9.0f, Vector3(0.0f, 0.0f, -1.0f), Vector3(at.x_ + 5.0f, at.y_, at.z_)};
    default:
        return {-15.0f, 15.0f, -9.0f, Vector3(0.0f, 0.0f, -1.5f), Vector3(at.x_ + 5.0f, at.y_, at.z_ + 3.0f)};
    }
}

/// Gives the unit materials of its own in the map entry's colours.
void ApplyColors(Unit& unit, const MapObject& entry)
{
    Node* node = unit.GetNode();
    auto* model = node->GetComponent<StaticModel>();
    if (!model || !model->GetMaterial(0))
        return;
    // The material is cloned because other models may share it, and setting the colour on the
    // original would tint them too.
    SharedPtr<Material> first = model->GetMaterial(0)->Clone();
    first->SetShaderParameter("MatDiffColor", entry.color);
    model->SetMaterial(0, first);
    for (const SharedPtr<Node>& child : node->GetChildren())
    {
        if (auto* childModel = child->GetComponent<StaticModel>())
            childModel->SetMaterial(first);
    }

    // White as the second colour means that there is none, and the child units then keep what they
    // have been given so far.
    if (entry.color2 == Color::WHITE || unit.children.empty())
        return;
    // Stays the first material when the first child unit has none of its own to clone, so the
    // children still get a colour from the entry.
    SharedPtr<Material> second = first;
    Node* firstChildNode = unit.children.front() ? unit.children.front()->GetNode() : nullptr;
    auto* firstChildModel = firstChildNode ? firstChildNode->GetComponent<StaticModel>() : nullptr;
    if (firstChildModel && firstChildModel->GetMaterial(0))
    {
        second = firstChildModel->GetMaterial(0)->Clone();
        second->SetShaderParameter("MatDiffColor", entry.color2);
        firstChildModel->SetMaterial(0, second);
    }
    for (const std::unique_ptr<Unit>& child : unit.children)
    {
        Node* childNode = child ? child->GetNode() : nullptr;
        auto* childModel = childNode ? childNode->GetComponent<StaticModel>() : nullptr;
        if (childModel)
            childModel->SetMaterial(second);
    }
}

}

void SceneBattle::SpawnMapObjects()
{
    // Without a map there is nothing to spawn and no stage end to start.
    if (!mapData || !world)
        return;

    const int count = static_cast<int>(mapData->objects.size());
    // An entry is due once the scrolled distance passes its z: with z 45 that is after 45 / 4.5 =
    // 10 seconds. Several due entries can come in during one call.
    while (mapData->nextObject < count && battleTime * scrollSpeed > mapData->objects[mapData->nextObject]->pos.z_)
    {
        const MapObject& entry = *mapData->objects[mapData->nextObject];
        Vector3 formation(entry.pos.x_, entry.pos.y_, entryZ);
        // A group of 0 still spawns one unit, but that unit is not counted as a formation below.
        const int n = entry.group > 0 ? entry.group : 1;
        for (int i = 0; i < n; ++i)
        {
            auto unit = std::make_unique<Unit>(context_, entry.id);
            // A unit that fails to spawn is skipped before `formation` moves on, so the next one
            // takes its place, and it is not counted in the group.
            if (!unit->Spawn(world.get()))
                continue;
            Node* node = unit->GetNode();
            node->SetPosition(formation);
            if (entry.hasRot)
                node->SetRotation(Quaternion(entry.rot.x_, entry.rot.y_, entry.rot.z_));
            // A scale of one or zero leaves the node's scale as Spawn set it. In the same way, a
            // life of zero keeps the unit's own life.
            if (entry.scale != Vector3::ONE && entry.scale != Vector3::ZERO)
                node->SetScale(entry.scale);
            if (entry.hasColor)
                ApplyColors(*unit, entry);
            if (entry.life != 0.0f)
                unit->life = entry.life;

            const WayStep way = Way(entry.way, i, formation);
            // A point 10 units lower in z at the same height, so ships and bosses face down the z
            // axis.
            const Vector3 lookTarget(formation.x_, formation.y_, formation.z_ - 10.0f);
            if (unit->type == "ship")
            {
                node->LookAt(lookTarget, Vector3::UP, TS_WORLD);
                unit->patrolMinX = way.patrolMinX;
                unit->patrolMaxX = way.patrolMaxX;
                unit->patrolSpeed = way.patrolSpeed;
                unit->velocity = way.velocity;
            }
            else if (unit->type == "boss")
            {
                node->LookAt(lookTarget, Vector3::UP, TS_WORLD);
                SetActiveBoss(unit.get());
                // A timer above zero puts UpdateBattle into its arrival regime and ends the
                // spawning loop below after this entry.
                bossArrivalTimer = 6.0f;
            }

            if (entry.group > 0)
            {
                unit->group = groupSerial;
                ++groupCount[groupSerial];
            }
            // The plain pointer is taken before the move empties `unit`. It is needed to clear
            // activeBoss if the list does not accept the boss.
            Unit* added = unit.get();
            if (!units.Add(std::move(unit)) && activeBoss == added)
                SetActiveBoss(nullptr);
            formation = way.next;
        }
        // The serial advances for entries without a group too, so no two entries share a number.
        ++groupSerial;
        ++mapData->nextObject;
        if (bossArrivalTimer > 0.0f)
            break;
    }

    // The countdown starts once the last entry has been handled. The test for zero keeps later
    // calls from setting it back to 5 while it runs.
    if (stageEndTimer == 0.0f && mapData->nextObject >= count)
        stageEndTimer = 5.0f;
}

void SceneBattle::DropGroupItems()
{
    if (!world)
        return;
    for (auto it = groupCount.begin(); it != groupCount.end();)
    {
        if (it->second > 0)
        {
            ++it;
            continue;
        }
        const int serial = it->first;
        auto item = std::make_unique<Unit>(context_, "fen");
        if (item->Spawn(world.get()))
        {
            // A formation without a recorded last position drops its item near the origin.
            auto last = groupLastPos.find(serial);
            const Vector3 at = last != groupLastPos.end() ? last->second : Vector3::ZERO;
            // Dividing x by 1.1 draws the item a little towards the middle: x 11 becomes 10.
            item->GetNode()->SetPosition(Vector3(at.x_ / 1.1f, at.y_, at.z_ + 3.0f));
            item->velocity = Vector3(0.0f, 0.0f, 0.5f);
            item->spin = Vector3(0.0f, 1.0f, 0.0f);
            units.Add(std::move(item));
        }
        // Both records go even when the item could not be spawned, so the drop is not tried again
        // on the next frame.
        groupLastPos.erase(serial);
        it = groupCount.erase(it);
    }
}
