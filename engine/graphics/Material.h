#pragma once

#include "engine/core/Variant.h"
#include "engine/graphics/GraphicsDefs.h"
#include "engine/resource/Resource.h"

#include <map>
#include <vector>

namespace Urho3D
{

class Pass;
class Technique;
class Texture;
class XMLElement;
class XMLFile;

/// A technique of a material with the quality level and distance from which it applies.
struct TechniqueEntry
{
    TechniqueEntry() = default;
    TechniqueEntry(Technique* tech, int qualityLevel, float lodDistance);

    SharedPtr<Technique> technique_;
    /// The material's own copy when defines are added to the technique.
    SharedPtr<Technique> original_;
    int qualityLevel_{QUALITY_LOW};
    float lodDistance_{};
};

struct MaterialShaderParameter
{
    String name_;
    Variant value_;
};

/// Techniques, textures by unit, shader parameters and render state of a surface, in the engine's
/// material XML format.
class Material : public Resource
{
    URHO3D_OBJECT(Material, Resource);

public:
    explicit Material(Context* context);
    ~Material() override;

    /// Resets to the defaults, then reads the XML; textures and techniques come from the resource cache.
    bool BeginLoad(Deserializer& source) override;
    bool EndLoad() override;
    bool Save(Serializer& dest) const override;
    using Resource::Load;
    bool Load(const XMLElement& source);
    bool Save(XMLElement& dest) const;

    void SetNumTechniques(unsigned num);
    void SetTechnique(unsigned index, Technique* tech, int qualityLevel = QUALITY_LOW, float lodDistance = 0.0f);
    /// Defines added to every pass's shaders.
    void SetVertexShaderDefines(const String& defines);
    void SetPixelShaderDefines(const String& defines);
    void SetShaderParameter(const String& name, const Variant& value);
    void RemoveShaderParameter(const String& name);
    void SetTexture(TextureUnit unit, Texture* texture);
    /// Sets "UOffset" and "VOffset" from an offset, a rotation in degrees and a repeat.
    void SetUVTransform(const Vector2& offset, float rotation, const Vector2& repeat);
    void SetUVTransform(const Vector2& offset, float rotation, float repeat);
    void SetCullMode(CullMode mode);
    void SetShadowCullMode(CullMode mode);
    void SetFillMode(FillMode mode);
    void SetDepthBias(float constantBias, float slopeScaledBias);
    void SetAlphaToCoverage(bool enable);
    void SetLineAntiAlias(bool enable);
    void SetRenderOrder(unsigned char order);
    void SetOcclusion(bool enable);
    /// Drops the shaders cached in the passes of the techniques.
    void ReleaseShaders();
    /// An independent copy: its parameters, textures and techniques list can change without
    /// touching this material.
    SharedPtr<Material> Clone(const String& cloneName = String::EMPTY) const;
    /// Back to a new material's state: no techniques, no textures, the default parameters.
    void ResetToDefaults();
    /// Sorts the techniques by descending LOD distance and quality, as the renderer picks them.
    void SortTechniques();
    /// Records that an auxiliary view (render to texture) was queued this frame.
    void MarkForAuxView(unsigned frameNumber) { auxViewFrameNumber_ = frameNumber; }

    unsigned GetNumTechniques() const { return static_cast<unsigned>(techniques_.size()); }
    const std::vector<TechniqueEntry>& GetTechniques() const { return techniques_; }
    /// An empty entry when out of range.
    const TechniqueEntry& GetTechniqueEntry(unsigned index) const;
    Technique* GetTechnique(unsigned index) const;
    Pass* GetPass(unsigned index, const String& passName) const;
    Texture* GetTexture(TextureUnit unit) const;
    const std::map<TextureUnit, SharedPtr<Texture>>& GetTextures() const { return textures_; }
    const String& GetVertexShaderDefines() const { return vertexShaderDefines_; }
    const String& GetPixelShaderDefines() const { return pixelShaderDefines_; }
    /// Variant::EMPTY when not set.
    const Variant& GetShaderParameter(const String& name) const;
    const std::map<StringHash, MaterialShaderParameter>& GetShaderParameters() const { return shaderParameters_; }
    CullMode GetCullMode() const { return cullMode_; }
    CullMode GetShadowCullMode() const { return shadowCullMode_; }
    FillMode GetFillMode() const { return fillMode_; }
    float GetConstantDepthBias() const { return constantDepthBias_; }
    float GetSlopeScaledDepthBias() const { return slopeScaledDepthBias_; }
    bool GetAlphaToCoverage() const { return alphaToCoverage_; }
    bool GetLineAntiAlias() const { return lineAntiAlias_; }
    unsigned char GetRenderOrder() const { return renderOrder_; }
    unsigned GetAuxViewFrameNumber() const { return auxViewFrameNumber_; }
    bool GetOcclusion() const { return occlusion_; }
    /// Whether specular lighting is worth computing (the specular colour is not black).
    bool GetSpecular() const { return specular_; }
    /// Changes whenever a shader parameter does; equal for equal parameter sets.
    unsigned GetShaderParameterHash() const { return shaderParameterHash_; }

    /// Unit from a name ("diffuse", "normal", "specular", "emissive", "environment", ...) or number.
    static TextureUnit ParseTextureUnitName(String name);
    /// Parameter value from text: by the count of numbers (1 float, 2 Vector2, 3 Vector3, 4 Vector4).
    static Variant ParseShaderParameterValue(const String& value);

private:
    void RefreshShaderParameterHash();
    void ApplyShaderDefines(unsigned index);

    std::vector<TechniqueEntry> techniques_;
    std::map<TextureUnit, SharedPtr<Texture>> textures_;
    std::map<StringHash, MaterialShaderParameter> shaderParameters_;
    String vertexShaderDefines_;
    String pixelShaderDefines_;
    CullMode cullMode_{CULL_CCW};
    CullMode shadowCullMode_{CULL_CCW};
    FillMode fillMode_{FILL_SOLID};
    float constantDepthBias_{};
    float slopeScaledDepthBias_{};
    unsigned char renderOrder_{128};
    unsigned auxViewFrameNumber_{};
    unsigned shaderParameterHash_{};
    bool alphaToCoverage_{};
    bool lineAntiAlias_{};
    bool occlusion_{true};
    bool specular_{};
    bool batchedParameterUpdate_{};
    SharedPtr<XMLFile> loadXMLFile_;
};

}
