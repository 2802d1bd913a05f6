/*
 * Feeds the input from memory to a fresh model, which is dropped whether or not it loaded.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/graphics/Model.h"
#include "engine/io/MemoryBuffer.h"

using namespace Urho3D;

FUZZ_TARGET(model)
{
    SharedPtr<Model> model(new Model(FuzzContext()));
    MemoryBuffer buffer(data, static_cast<unsigned>(size));
    model->Load(buffer);
    return 0;
}
