#pragma once

#include "engine/graphics/GraphicsDefs.h"
#include "engine/resource/Resource.h"

#include <unordered_map>

namespace Urho3D
{

class ShaderVariation;

/// A GLSL program source ("Shaders/GLSL/<name>.glsl") holding both stages in "#ifdef COMPILEVS" /
/// "#ifdef COMPILEPS" sections. Includes ('#include "X.glsl"', same folder) are resolved at load.
class Shader : public Resource
{
    URHO3D_OBJECT(Shader, Resource);

public:
    explicit Shader(Context* context);
    ~Shader() override;

    bool BeginLoad(Deserializer& source) override;
    bool EndLoad() override;

    /// The variation for a stage and blank-separated defines; the same object for the same set of
    /// defines in any order. Compiled on first use when the graphics subsystem exists.
    ShaderVariation* GetVariation(ShaderType type, const String& defines);
    /// Source with includes expanded, without the version line.
    const String& GetSourceCode() const { return sourceCode_; }
    /// Changes whenever the source is (re)loaded, so variations know to recompile.
    unsigned GetTimeStamp() const { return timeStamp_; }

    /// Defines sorted and deduplicated, blank-separated.
    static String NormalizeDefines(const String& defines);

private:
    bool ProcessSource(String& code, Deserializer& source, int depth);

    String sourceCode_;
    unsigned timeStamp_{};
    std::unordered_map<StringHash, SharedPtr<ShaderVariation>> vsVariations_;
    std::unordered_map<StringHash, SharedPtr<ShaderVariation>> psVariations_;
};

}
