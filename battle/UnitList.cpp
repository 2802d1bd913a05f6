#include "battle/UnitList.h"

#include "battle/Unit.h"

#include "engine/scene/Node.h"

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

void UnitList::Sweep()
{
    // Placeholder until the unit rules land: drops dead units without scoring.
    unitVector.reserve(unitVector.size() + 5);
    for (std::size_t i = 0; i < unitVector.size();)
    {
        Unit* unit = unitVector[i].get();
        if (!unit->dead)
        {
            unit->UpdateParts();
            ++i;
            continue;
        }
        nodeIndex.erase(unit->GetNode());
        unitVector.erase(unitVector.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void UnitList::UpdateAll(float timeStep, float worldTimeStep, int moveMode)
{
    unitVector.reserve(unitVector.size() + 15);
    for (std::size_t i = 0; i < unitVector.size(); ++i)
        unitVector[i]->Update(timeStep, worldTimeStep, moveMode);
}

void UnitList::SortByDepth()
{
    std::sort(unitVector.begin(), unitVector.end(), [](const std::unique_ptr<Unit>& a, const std::unique_ptr<Unit>& b) {
        return a->GetNode()->GetPosition().z_ < b->GetNode()->GetPosition().z_;
    });
}

void UnitList::Clear()
{
    nodeIndex.clear();
    for (auto& unit : unitVector)
        unit.reset();
    unitVector.clear();
}
