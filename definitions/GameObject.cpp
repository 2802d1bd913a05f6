/*
 * Keeps an object's named run-time values, one entry per name: setting a known name changes its
 * number in place and leaves its text.
 */
#include "definitions/GameObject.h"

GameObject::GameObject(const std::string& id) :
    id(id)
{
}

GameObject::~GameObject() = default;

void GameObject::SetValue(const std::string& name, float value)
{
    auto it = values.find(name);
    if (it != values.end())
    {
        it->second->value = value;
        return;
    }
    auto entry = std::make_unique<GameObjectValue>();
    entry->name = name;
    entry->value = value;
    values.emplace(name, std::move(entry));
}
