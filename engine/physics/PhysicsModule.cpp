/*
 * Describes the physics module and hands it to a registrar during static initialization; its
 * initialize callback registers the physics component factories with the context.
 */
#include "engine/engine/EngineModule.h"
#include "engine/physics/PhysicsWorld.h"

namespace Urho3D
{

namespace
{

EngineModule MakePhysicsModule()
{
    EngineModule module;
    module.name_ = "Physics";
    module.order_ = 50;
    module.initialize_ = [](Context* context, const VariantMap&) {
        RegisterPhysicsLibrary(context);
        return true;
    };
    return module;
}

const EngineModuleRegistrar physicsModuleRegistrar(MakePhysicsModule());

}

}
