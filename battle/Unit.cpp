#include "battle/Unit.h"

#include "battle/Device.h"

#include "engine/scene/Node.h"

using namespace Urho3D;

// Placeholder bodies: the unit's rules are filled in by its own work.
Unit::Unit(Context* context, const std::string& id) :
    GameObject(id),
    LogicComponent(context)
{
}

Unit::~Unit()
{
    children.clear();
    devices.clear();
    if (Node* node = GetNode())
        node->Remove();
}

void Unit::ApplyDefinition(const GameObject&) {}
bool Unit::Spawn(Node*) { return false; }
void Unit::SpawnChild(const ChildObjectDef&, const Vector3&, float, float) {}
void Unit::Update(float, float, int) {}
void Unit::UpdateParts() {}
void Unit::StartEmitter() {}
