/*
 * Gives engine templates their deep copy, so that a template and its copy share no nested objects
 * and can be changed or destroyed independently.
 */
#include "definitions/EngineDef.h"

EngineDef::EngineDef() = default;

EngineDef::~EngineDef() = default;

// The members are copied by name, so a field added to the class must also be added here, or copies
// silently get its default.
EngineDef::EngineDef(const EngineDef& other) :
    id(other.id),
    model(other.model),
    material(other.material),
    mass(other.mass),
    enabled(other.enabled),
    collision(other.collision),
    collisionown(other.collisionown),
    collisionshape(other.collisionshape),
    rigidbody(other.rigidbody),
    kinematik(other.kinematik),
    linearvelocity(other.linearvelocity),
    angularVelocity(other.angularVelocity),
    rlinearvelocity(other.rlinearvelocity),
    rangularvelocity(other.rangularvelocity),
    alphavelocity(other.alphavelocity),
    scalevelocity(other.scalevelocity),
    shadow(other.shadow),
    particalemitter(other.particalemitter),
    offset(other.offset),
    scale(other.scale),
    rotate(other.rotate),
    roffset(other.roffset),
    rscale(other.rscale),
    rrotate(other.rrotate),
    coffset(other.coffset),
    cscale(other.cscale),
    color(other.color),
    light(other.light),
    range(other.range),
    rangefade(other.rangefade)
{
    subObjects.reserve(other.subObjects.size());
    // `*sub` runs this constructor again for the next level down; a null entry is not allowed.
    for (const auto& sub : other.subObjects)
        subObjects.push_back(std::make_unique<EngineDef>(*sub));
}
