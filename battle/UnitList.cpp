#include "battle/UnitList.h"

#include "battle/SceneBattle.h"
#include "battle/Unit.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>

using namespace Urho3D;

UnitList::UnitList(std::unique_ptr<Unit>& player) :
    player(player)
{
}

UnitList::~UnitList()
{
    Clear();
}

bool UnitList::Add(std::unique_ptr<Unit> unit)
{
    if (!unit)
        return false;
    Node* node = unit->GetNode();
    if (!node || nodeIndex.count(node))
        return false;
    nodeIndex[node] = unit.get();
    unitVector.push_back(std::move(unit));
    return true;
}

Unit* UnitList::Find(Node* node) const
{
    if (!node)
        return nullptr;
    auto it = nodeIndex.find(node);
    if (it != nodeIndex.end())
        return it->second;
    if (player && player->GetNode() == node)
        return player.get();
    return nullptr;
}

bool UnitList::Remove(Node* node)
{
    if (!node)
        return false;
    auto it = nodeIndex.find(node);
    if (it == nodeIndex.end())
        return false;
    Unit* unit = it->second;
    auto pos = std::find_if(unitVector.begin(), unitVector.end(),
        [unit](const std::unique_ptr<Unit>& u) { return u.get() == unit; });
    if (pos != unitVector.end())
        unitVector.erase(pos);
    nodeIndex.erase(node);
    return true;
}

void UnitList::ForgetUnit(Unit* unit)
{
    // A node destroyed behind the registry's back no longer names its entry; find it by the unit.
    for (auto it = nodeIndex.begin(); it != nodeIndex.end(); ++it)
    {
        if (it->second == unit)
        {
            nodeIndex.erase(it);
            return;
        }
    }
}

void UnitList::Sweep()
{
    // Room for the successors appended during the walk, so they do not move the storage.
    unitVector.reserve(unitVector.size() + 5);
    // By position with the end read at every step: successors appended below are visited too. The
    // units that stay are moved down over the gaps as the walk goes, so that removing many units in
    // one frame does not shift the rest of the list once per removal; their order is kept.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < unitVector.size(); ++i)
    {
        Unit* unit = unitVector[i].get();
        if (!unit->dead)
        {
            unit->UpdateParts();
            if (kept != i)
                unitVector[kept] = std::move(unitVector[i]);
            ++kept;
            continue;
        }

        int points = 0;
        if (unit->type == "cannon")
            points = 5;
        else if (unit->type == "ship")
            points = 10;
        else if (unit->type == "boss")
            points = 60;
        if (points)
        {
            score += points;
            scoreChanged = true;
        }

        Node* node = unit->GetNode();
        if (!unit->next.empty() && node)
        {
            // The successor takes the place its own template gives, not the dead unit's.
            std::unique_ptr<Unit> successor(new Unit(unit->GetContext(), unit->next));
            if (successor->Spawn(node->GetScene()))
                Add(std::move(successor));
        }

        if (unit->group != -1 && gBattleScene)
        {
            --gBattleScene->groupCount[unit->group];
            gBattleScene->groupLastPos[unit->group] = node ? node->GetPosition() : Vector3::ZERO;
        }

        if (node)
            nodeIndex.erase(node);
        else
            ForgetUnit(unit);
        unitVector[i].reset();
    }
    unitVector.erase(unitVector.begin() + static_cast<std::ptrdiff_t>(kept), unitVector.end());
}

void UnitList::UpdateAll(float timeStep, float worldTimeStep, int moveMode)
{
    // Shots fired during the walk are appended and updated in the same walk.
    unitVector.reserve(unitVector.size() + 15);
    for (std::size_t i = 0; i < unitVector.size(); ++i)
        unitVector[i]->Update(timeStep, worldTimeStep, moveMode);
}

namespace
{

float Depth(const Unit& unit)
{
    Node* node = unit.GetNode();
    return node ? node->GetPosition().z_ : 0.0f;
}

}

void UnitList::SortByDepth()
{
    // Stable: units at the same depth keep their order, so saving a map twice writes it the same way.
    std::stable_sort(unitVector.begin(), unitVector.end(), [](const std::unique_ptr<Unit>& a, const std::unique_ptr<Unit>& b) {
        return Depth(*a) < Depth(*b);
    });
}

void UnitList::Clear()
{
    nodeIndex.clear();
    // Deleted front to back, in the order they were registered; the capacity stays.
    for (auto& unit : unitVector)
        unit.reset();
    unitVector.clear();
}
