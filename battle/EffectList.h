#pragma once

#include <memory>
#include <unordered_map>

namespace Urho3D
{
class Node;
}

class Unit;

/// Short-lived effect units (debris, explosion parts, sparks) keyed by their node; never more than
/// `maxEffects` at a time.
class EffectList
{
public:
    using Map = std::unordered_map<Urho3D::Node*, std::unique_ptr<Unit>>;
    static constexpr std::size_t maxEffects = 42;

    EffectList();
    ~EffectList();

    EffectList(const EffectList&) = delete;
    EffectList& operator=(const EffectList&) = delete;

    bool Add(std::unique_ptr<Unit> unit);
    void Clear();
    std::size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }

    Map::iterator begin() { return entries.begin(); }
    Map::iterator end() { return entries.end(); }
    /// Deletes the entry's unit; returns the entry after it.
    Map::iterator Erase(Map::iterator it);

    Map entries;
};
