#include "battle/EffectList.h"

#include "battle/Unit.h"

using namespace Urho3D;

EffectList::EffectList() = default;

EffectList::~EffectList() = default;

bool EffectList::Add(std::unique_ptr<Unit> unit)
{
    if (!unit)
        return false;
    Node* node = unit->GetNode();
    if (!node || entries.count(node))
        return false;
    entries.emplace(node, std::move(unit));
    // The hash map's first entry goes, whichever it is: possibly the one just added.
    if (entries.size() > maxEffects)
        entries.erase(entries.begin());
    return true;
}

void EffectList::Clear()
{
    entries.clear();
}

EffectList::Map::iterator EffectList::Erase(Map::iterator it)
{
    return entries.erase(it);
}
