/*
 * Registers each GPU object with the graphics subsystem for its lifetime, using a weak pointer so
 * that either may go first.
 */
#include "engine/graphics/GPUObject.h"

#include "engine/graphics/Graphics.h"

namespace Urho3D
{

GPUObject::GPUObject(Graphics* graphics) : graphics_(graphics)
{
    if (graphics)
        graphics->AddGPUObject(this);
}

GPUObject::~GPUObject()
{
    if (Graphics* graphics = graphics_.Get())
        graphics->RemoveGPUObject(this);
}

Graphics* GPUObject::GetGraphics() const
{
    return graphics_.Get();
}

}
