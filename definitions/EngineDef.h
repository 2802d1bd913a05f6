#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <string>
#include <vector>

/// How the object of one id looks and how the engine simulates it; the node builder turns it into
/// a node tree, one child node per nested template.
class EngineDef
{
public:
    struct Range
    {
        Urho3D::Vector3 min = Urho3D::Vector3::ZERO;
        Urho3D::Vector3 max = Urho3D::Vector3::ZERO;
    };

    EngineDef();
    ~EngineDef();
    /// Deep copy: the nested templates are copied, each separately owned.
    EngineDef(const EngineDef& other);
    EngineDef& operator=(const EngineDef& other) = delete;

    std::string id;
    std::string model;
    std::vector<std::string> material;
    float mass = 0.0f;
    bool enabled = false;
    bool collision = false;
    bool collisionown = false;
    std::string collisionshape;
    bool rigidbody = false;
    bool kinematik = false;
    Urho3D::Vector3 linearvelocity = Urho3D::Vector3::ZERO;
    Urho3D::Vector3 angularVelocity = Urho3D::Vector3::ZERO;
    Range rlinearvelocity;
    Range rangularvelocity;
    float alphavelocity = 0.0f;
    float scalevelocity = 0.0f;
    bool shadow = false;
    /// Particle effect names, each optionally followed by "|" and the emitter node's name.
    std::vector<std::string> particalemitter;
    Urho3D::Vector3 offset = Urho3D::Vector3::ZERO;
    Urho3D::Vector3 scale = Urho3D::Vector3::ONE;
    Urho3D::Vector3 rotate = Urho3D::Vector3::ZERO;
    Urho3D::Vector3 roffset = Urho3D::Vector3::ZERO;
    Urho3D::Vector3 rscale = Urho3D::Vector3::ONE;
    Urho3D::Vector3 rrotate = Urho3D::Vector3::ZERO;
    Urho3D::Vector3 coffset = Urho3D::Vector3::ZERO;
    Urho3D::Vector3 cscale = Urho3D::Vector3::ZERO;
    Urho3D::Color color = Urho3D::Color::WHITE;
    bool light = false;
    float range = 0.0f;
    float rangefade = 0.0f;
    std::vector<std::unique_ptr<EngineDef>> subObjects;
};
