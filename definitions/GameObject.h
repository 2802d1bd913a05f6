#pragma once

#include "definitions/ChildObjectDef.h"
#include "definitions/DeviceDef.h"
#include "definitions/GameObjectValue.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

/// What one kind of game object is: its rules, as opposed to its looks (the engine template of the
/// same id). Also the base of every live unit, which starts as a copy of its definition's values.
class GameObject
{
public:
    explicit GameObject(const std::string& id);
    ~GameObject();

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    void SetValue(const std::string& name, float value);

    std::string id;
    std::string type;
    std::string typesub;
    std::string next;
    float hp = 1.0f;
    /// Seconds left; -1 means unlimited.
    float lifetime = -1.0f;
    float lifetimeTotal = -1.0f;
    float damage = 0.0f;
    std::vector<DeviceDef> deviceDefs;
    /// The most weapons ("gun" or "beam" devices) a unit carries at once.
    unsigned weaponmax = 1;
    std::vector<std::unique_ptr<ChildObjectDef>> childDefs;
    std::unordered_map<std::string, std::unique_ptr<GameObjectValue>> values;
};
