#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/graphics/Shader.h"
#include "engine/io/MemoryBuffer.h"

using namespace Urho3D;

// The shader source reader: includes resolved from the shipped shader folder, then variations asked
// for as the renderer asks (without a graphics device nothing is compiled).
FUZZ_TARGET(shader)
{
    FuzzApp();
    SharedPtr<Shader> shader(new Shader(FuzzContext()));
    MemoryBuffer buffer(data, static_cast<unsigned>(size));
    shader->SetName("Shaders/GLSL/Fuzz.glsl");
    if (!shader->Resource::Load(buffer))
        return 0;
    shader->GetVariation(VS, "DIRLIGHT SHADOW  INSTANCED");
    shader->GetVariation(PS, "");
    Shader::NormalizeDefines(shader->GetSourceCode().Substring(0, 64));
    return 0;
}
