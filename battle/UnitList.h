#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace Urho3D
{
class Node;
}

class Unit;

/// The scene's live units in registration order, found by their node.
class UnitList
{
public:
    /// `player` is the owning scene's player field: the player is found but never registered.
    explicit UnitList(std::unique_ptr<Unit>& player);
    ~UnitList();

    UnitList(const UnitList&) = delete;
    UnitList& operator=(const UnitList&) = delete;

    bool Add(std::unique_ptr<Unit> unit);
    Unit* Find(Urho3D::Node* node) const;
    bool Remove(Urho3D::Node* node);
    void Sweep();
    void UpdateAll(float timeStep, float worldTimeStep, int moveMode);
    void SortByDepth();
    void Clear();

    std::vector<std::unique_ptr<Unit>> unitVector;
    std::unordered_map<Urho3D::Node*, Unit*> nodeIndex;
    std::unique_ptr<Unit>& player;
    int score = 0;
    bool scoreChanged = true;

private:
    void ForgetUnit(Unit* unit);
};
