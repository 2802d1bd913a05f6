#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/StringHash.h"
#include "engine/graphics/GPUObject.h"
#include "engine/graphics/GraphicsDefs.h"
#include "engine/graphics/ShaderParameter.h"

#include <unordered_map>

namespace Urho3D
{

class ShaderVariation;

/// A linked vertex + pixel shader pair with its uniforms ("c<Name>", found by the name without "c")
/// and its samplers bound to their fixed texture units.
class ShaderProgram : public RefCounted, public GPUObject
{
public:
    ShaderProgram(Graphics* graphics, ShaderVariation* vertexShader, ShaderVariation* pixelShader);
    ~ShaderProgram() override;

    /// Binds the attribute locations, links and collects uniforms; false with the log in GetLinkerOutput().
    bool Link();
    void Release() override;

    ShaderVariation* GetVertexShader() const { return vertexShader_; }
    ShaderVariation* GetPixelShader() const { return pixelShader_; }
    bool HasParameter(StringHash param) const { return parameters_.count(param) != 0; }
    /// Null when the program has no such uniform.
    ShaderParameter* GetParameter(StringHash param);
    std::unordered_map<StringHash, ShaderParameter>& GetParameters() { return parameters_; }
    bool HasTextureUnit(TextureUnit unit) const { return useTextureUnits_[unit]; }
    const String& GetLinkerOutput() const { return linkerOutput_; }
    bool IsLinked() const { return linked_; }

    /// Sampler unit by uniform name ("sDiffMap" 0, "sNormalMap" 1, ...); -1 for an unknown name.
    static int GetSamplerUnit(const String& samplerName);

private:
    ShaderVariation* vertexShader_;
    ShaderVariation* pixelShader_;
    std::unordered_map<StringHash, ShaderParameter> parameters_;
    bool useTextureUnits_[MAX_TEXTURE_UNITS]{};
    String linkerOutput_;
    bool linked_{};
};

}
