#pragma once

#include "engine/graphics/GraphicsDefs.h"
#include "engine/resource/Resource.h"

#include <unordered_map>
#include <vector>

namespace Urho3D
{

class ShaderVariation;
class XMLElement;

enum PassLightingMode
{
    LIGHTING_UNLIT = 0,
    LIGHTING_PERVERTEX,
    LIGHTING_PERPIXEL
};

/// One rendering pass of a technique: shaders with their defines and the render state.
class Pass : public RefCounted
{
public:
    explicit Pass(const String& name);
    ~Pass() override;

    void SetBlendMode(BlendMode mode) { blendMode_ = mode; }
    /// MAX_CULLMODES means the material's cull mode is used.
    void SetCullMode(CullMode mode) { cullMode_ = mode; }
    void SetDepthTestMode(CompareMode mode) { depthTestMode_ = mode; }
    void SetLightingMode(PassLightingMode mode) { lightingMode_ = mode; }
    void SetDepthWrite(bool enable) { depthWrite_ = enable; }
    void SetAlphaToCoverage(bool enable) { alphaToCoverage_ = enable; }
    void SetAlphaMask(bool enable) { alphaMask_ = enable; }
    void SetIsDesktop(bool enable) { isDesktop_ = enable; }
    void SetVertexShader(const String& name);
    void SetPixelShader(const String& name);
    void SetVertexShaderDefines(const String& defines);
    void SetPixelShaderDefines(const String& defines);
    /// Defines removed from the renderer's own, e.g. to switch a feature off.
    void SetVertexShaderDefineExcludes(const String& excludes);
    void SetPixelShaderDefineExcludes(const String& excludes);
    /// Drops the cached shader variations.
    void ReleaseShaders();
    /// Records the frame the shader caches were filled.
    void MarkShadersLoaded(unsigned frameNumber) { shadersLoadedFrameNumber_ = frameNumber; }

    const String& GetName() const { return name_; }
    unsigned GetIndex() const { return index_; }
    BlendMode GetBlendMode() const { return blendMode_; }
    CullMode GetCullMode() const { return cullMode_; }
    CompareMode GetDepthTestMode() const { return depthTestMode_; }
    PassLightingMode GetLightingMode() const { return lightingMode_; }
    bool GetDepthWrite() const { return depthWrite_; }
    bool GetAlphaToCoverage() const { return alphaToCoverage_; }
    bool GetAlphaMask() const { return alphaMask_; }
    bool IsDesktop() const { return isDesktop_; }
    const String& GetVertexShader() const { return vertexShaderName_; }
    const String& GetPixelShader() const { return pixelShaderName_; }
    const String& GetVertexShaderDefines() const { return vertexShaderDefines_; }
    const String& GetPixelShaderDefines() const { return pixelShaderDefines_; }
    const String& GetVertexShaderDefineExcludes() const { return vertexShaderDefineExcludes_; }
    const String& GetPixelShaderDefineExcludes() const { return pixelShaderDefineExcludes_; }
    unsigned GetShadersLoadedFrameNumber() const { return shadersLoadedFrameNumber_; }
    /// Variation caches owned by the pass and filled by the renderer in its own indexing.
    std::vector<SharedPtr<ShaderVariation>>& GetVertexShaders() { return vertexShaders_; }
    std::vector<SharedPtr<ShaderVariation>>& GetPixelShaders() { return pixelShaders_; }

private:
    friend class Technique;

    String name_;
    unsigned index_{};
    BlendMode blendMode_{BLEND_REPLACE};
    CullMode cullMode_{MAX_CULLMODES};
    CompareMode depthTestMode_{CMP_LESSEQUAL};
    PassLightingMode lightingMode_{LIGHTING_UNLIT};
    bool depthWrite_{true};
    bool alphaToCoverage_{};
    bool alphaMask_{};
    bool isDesktop_{};
    String vertexShaderName_;
    String pixelShaderName_;
    String vertexShaderDefines_;
    String pixelShaderDefines_;
    String vertexShaderDefineExcludes_;
    String pixelShaderDefineExcludes_;
    unsigned shadersLoadedFrameNumber_{};
    std::vector<SharedPtr<ShaderVariation>> vertexShaders_;
    std::vector<SharedPtr<ShaderVariation>> pixelShaders_;
};

/// Passes by name, loaded from XML: root "technique" (vs, ps, vsdefines, psdefines inherited by the
/// passes) with "pass" children (name, vs, ps, vsdefines, psdefines, vsexcludes, psexcludes, lighting,
/// blend, cull, depthtest, depthwrite, alphamask, alphatocoverage, desktop).
class Technique : public Resource
{
    URHO3D_OBJECT(Technique, Resource);

public:
    explicit Technique(Context* context);
    ~Technique() override;

    bool BeginLoad(Deserializer& source) override;
    bool Save(Serializer& dest) const override;
    using Resource::Load;
    bool Load(const XMLElement& root);

    void SetIsDesktop(bool enable) { isDesktop_ = enable; }
    /// Creates the pass or returns the existing one.
    Pass* CreatePass(const String& name);
    void RemovePass(const String& name);
    void ReleaseShaders();
    /// A copy with its own passes.
    SharedPtr<Technique> Clone(const String& cloneName = String::EMPTY) const;

    bool IsDesktop() const { return isDesktop_; }
    bool IsSupported() const { return true; }
    bool HasPass(unsigned passIndex) const { return GetPass(passIndex) != nullptr; }
    bool HasPass(const String& name) const { return GetPass(name) != nullptr; }
    Pass* GetPass(unsigned passIndex) const;
    Pass* GetPass(const String& name) const;
    /// Same as GetPass here: every pass is supported on desktop OpenGL.
    Pass* GetSupportedPass(unsigned passIndex) const { return GetPass(passIndex); }
    Pass* GetSupportedPass(const String& name) const { return GetPass(name); }
    unsigned GetNumPasses() const;
    std::vector<String> GetPassNames() const;
    std::vector<Pass*> GetPasses() const;

    /// The global index of a pass name (case-insensitive), assigned on first use.
    static unsigned GetPassIndex(const String& passName);

    static unsigned basePassIndex;
    static unsigned alphaPassIndex;
    static unsigned materialPassIndex;
    static unsigned deferredPassIndex;
    static unsigned lightPassIndex;
    static unsigned litBasePassIndex;
    static unsigned litAlphaPassIndex;
    static unsigned shadowPassIndex;

private:
    bool isDesktop_{};
    /// Indexed by pass index; null where the technique has no such pass.
    std::vector<SharedPtr<Pass>> passes_;
};

}
