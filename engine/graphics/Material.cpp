/*
 * Holds a material's techniques, textures, shader parameters and render state, and reads and
 * writes them as XML. Construction and Load both start from ResetToDefaults, so what a source
 * element leaves out keeps its default, except the techniques, which Load clears. A technique
 * entry keeps both the technique it was given and the one in use; ApplyShaderDefines derives the
 * second from the first. SetShaderParameter and RemoveShaderParameter keep specular_ and
 * shaderParameterHash_ in step with the parameter map, while Clone copies fields directly and
 * carries those derived values over itself.
 */
#include "engine/graphics/Material.h"

#include "engine/core/StringUtils.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Technique.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TextureCube.h"
#include "engine/io/Deserializer.h"
#include "engine/io/Log.h"
#include "engine/io/Serializer.h"
#include "engine/math/MathDefs.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLElement.h"
#include "engine/resource/XMLFile.h"

#include <algorithm>
#include <cmath>

namespace Urho3D
{

namespace
{

// Indexed by the enum value: Save writes cullModeNames[cullMode_] and Load casts the found
// position back to CullMode, so the order here must match the enum. The same holds for
// fillModeNames and FillMode.
const char* const cullModeNames[] = {"none", "ccw", "cw"};
const char* const fillModeNames[] = {"solid", "wireframe", "point"};

// GetTechniqueEntry returns a reference, so an index out of range needs an object that outlives
// the call.
const TechniqueEntry noEntry;

const char* const defaultTechniqueName = "Techniques/NoTexture.xml";

// The plain technique every new material starts with; none without a cache or without that file,
// which is then not worth an error for every material made.
Technique* DefaultTechnique(ResourceCache* cache)
{
    if (!cache)
        return nullptr;
    // Every new material comes through here, so a technique that is already loaded is returned
    // before the cache is asked whether the file exists.
    if (Technique* technique = cache->GetExistingResource<Technique>(defaultTechniqueName))
        return technique;
    return cache->Exists(defaultTechniqueName) ? cache->GetResource<Technique>(defaultTechniqueName) : nullptr;
}

}

// Both pointers start out equal; ApplyShaderDefines may later point technique_ at a private copy,
// while original_ stays as given.
TechniqueEntry::TechniqueEntry(Technique* tech, int qualityLevel, float lodDistance)
    : technique_(tech), original_(tech), qualityLevel_(qualityLevel), lodDistance_(lodDistance)
{
}

Material::Material(Context* context) : Resource(context)
{
    ResetToDefaults();
}

Material::~Material() = default;

// Also the first step of Load, so a material that is loaded again keeps nothing from its earlier
// contents.
void Material::ResetToDefaults()
{
    techniques_.clear();
    textures_.clear();
    shaderParameters_.clear();
    // The defines must be empty before SetTechnique runs at the end, or the default technique
    // would be cloned with the old ones.
    vertexShaderDefines_.Clear();
    pixelShaderDefines_.Clear();

    // UOffset and VOffset start as the identity: u = 1*u + 0*v + 0 and v = 0*u + 1*v + 0.
    // SetUVTransform overwrites the same two parameters.
    SetShaderParameter("UOffset", Vector4(1.0f, 0.0f, 0.0f, 0.0f));
    SetShaderParameter("VOffset", Vector4(0.0f, 1.0f, 0.0f, 0.0f));
    SetShaderParameter("MatDiffColor", Vector4::ONE);
    SetShaderParameter("MatEmissiveColor", Vector3::ZERO);
    SetShaderParameter("MatEnvMapColor", Vector3::ONE);
    // This call also turns specular_ off, because SetShaderParameter looks at the first three
    // components only and the 1 in the fourth does not count.
    SetShaderParameter("MatSpecColor", Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    SetShaderParameter("Roughness", 0.5f);
    SetShaderParameter("Metallic", 0.0f);

    cullMode_ = CULL_CCW;
    shadowCullMode_ = CULL_CCW;
    fillMode_ = FILL_SOLID;
    constantDepthBias_ = 0.0f;
    slopeScaledDepthBias_ = 0.0f;
    renderOrder_ = 128;
    alphaToCoverage_ = false;
    lineAntiAlias_ = false;
    occlusion_ = true;
    RefreshShaderParameterHash();

    // A material made in code and saved before it is given a technique still draws and loads.
    if (Technique* technique = DefaultTechnique(GetSubsystem<ResourceCache>()))
        SetTechnique(0, technique);
}

// A source that does not parse, or whose root is not "material", fails before Load is called, so
// the material keeps its previous contents.
bool Material::BeginLoad(Deserializer& source)
{
    SharedPtr<XMLFile> xml(new XMLFile(GetContext()));
    if (!xml->Load(source))
    {
        URHO3D_LOGERROR("Failed to parse material " + source.GetName());
        return false;
    }
    XMLElement root = xml->GetRoot();
    if (root.IsNull() || root.GetName() != "material")
    {
        URHO3D_LOGERROR("Material " + source.GetName() + " has no material root element");
        return false;
    }
    return Load(root);
}

// BeginLoad has already done all the work, so nothing is left for this step.
bool Material::EndLoad()
{
    return true;
}

// Resets first, so even a null element leaves the material at its defaults and not as it was.
// Techniques and textures that can not be loaded are skipped and the result is still true.
bool Material::Load(const XMLElement& source)
{
    ResetToDefaults();
    if (source.IsNull())
    {
        URHO3D_LOGERROR("Can not load material from null XML element");
        return false;
    }
    ResourceCache* cache = GetSubsystem<ResourceCache>();

    XMLElement shaderElem = source.GetChild("shader");
    // The defines are read before the techniques because ApplyShaderDefines, run on each entry
    // below, combines the two.
    if (shaderElem)
    {
        vertexShaderDefines_ = shaderElem.GetAttribute("vsdefines");
        pixelShaderDefines_ = shaderElem.GetAttribute("psdefines");
    }

    // The file's techniques replace the default one.
    techniques_.clear();
    for (XMLElement techElem = source.GetChild("technique"); techElem; techElem = techElem.GetNext("technique"))
    {
        Technique* tech = cache ? cache->GetResource<Technique>(techElem.GetAttribute("name")) : nullptr;
        if (!tech)
            continue;
        // An entry without a distance gets 0 and so sorts behind those with a positive one.
        const int quality = techElem.HasAttribute("quality") ? techElem.GetInt("quality") : QUALITY_LOW;
        const float lodDistance = techElem.HasAttribute("loddistance") ? techElem.GetFloat("loddistance") : 0.0f;
        techniques_.emplace_back(tech, quality, lodDistance);
    }
    SortTechniques();
    // emplace_back stores the plain technique, unlike SetTechnique, so the defines have to be
    // applied to the entries here.
    for (unsigned i = 0; i < techniques_.size(); ++i)
        ApplyShaderDefines(i);

    for (XMLElement texElem = source.GetChild("texture"); texElem; texElem = texElem.GetNext("texture"))
    {
        // A texture element without a unit attribute is the diffuse texture.
        TextureUnit unit = TU_DIFFUSE;
        if (texElem.HasAttribute("unit"))
            unit = ParseTextureUnitName(texElem.GetAttribute("unit"));
        if (unit >= MAX_TEXTURE_UNITS)
        {
            URHO3D_LOGERROR("Unknown texture unit name " + texElem.GetAttribute("unit") + " in material " + GetName());
            continue;
        }
        const String name = texElem.GetAttribute("name");
        if (!cache || name.Empty())
            continue;
        Texture* texture = nullptr;
        if (name.ToLower().EndsWith(".xml"))
        {
            // An XML texture is a cube map unless its root says otherwise.
            SharedPtr<XMLFile> peek = cache->GetTempResource<XMLFile>(name, false);
            // Only a root named "cubemap" selects TextureCube. Another root, or a file that gave
            // no XML, goes to Texture2D.
            if (peek && peek->GetRoot().GetName() == "cubemap")
                texture = cache->GetResource<TextureCube>(name);
            else
                texture = cache->GetResource<Texture2D>(name);
        }
        else
            texture = cache->GetResource<Texture2D>(name);
        if (texture)
            textures_[unit] = texture;
    }

    for (XMLElement paramElem = source.GetChild("parameter"); paramElem; paramElem = paramElem.GetNext("parameter"))
    {
        const String name = paramElem.GetAttribute("name");
        if (name.Empty())
            continue;
        // Save writes a type only where the numbers alone would not tell it; without one,
        // ParseShaderParameterValue infers it from the text.
        if (paramElem.HasAttribute("type"))
            SetShaderParameter(name, Variant(paramElem.GetAttribute("type"), paramElem.GetAttribute("value")));
        else
            SetShaderParameter(name, ParseShaderParameterValue(paramElem.GetAttribute("value")));
    }

    if (XMLElement elem = source.GetChild("cull"))
        SetCullMode(static_cast<CullMode>(FindName(cullModeNames, elem.GetAttribute("value"), CULL_CCW)));
    if (XMLElement elem = source.GetChild("shadowcull"))
        SetShadowCullMode(static_cast<CullMode>(FindName(cullModeNames, elem.GetAttribute("value"), CULL_CCW)));
    if (XMLElement elem = source.GetChild("fill"))
        SetFillMode(static_cast<FillMode>(FindName(fillModeNames, elem.GetAttribute("value"), FILL_SOLID)));
    if (XMLElement elem = source.GetChild("depthbias"))
        SetDepthBias(elem.GetFloat("constant"), elem.GetFloat("slopescaled"));
    if (XMLElement elem = source.GetChild("alphatocoverage"))
        SetAlphaToCoverage(elem.GetBool("enable"));
    if (XMLElement elem = source.GetChild("lineantialias"))
        SetLineAntiAlias(elem.GetBool("enable"));
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255 here, not 44.
    if (XMLElement elem = source.GetChild("renderorder"))
        SetRenderOrder(static_cast<unsigned char>(std::clamp(elem.GetInt("value"), 0, 255)));
    if (XMLElement elem = source.GetChild("occlusion"))
        SetOcclusion(elem.GetBool("enable"));

    RefreshShaderParameterHash();
    return true;
}

bool Material::Save(Serializer& dest) const
{
    XMLFile xml(GetContext());
    XMLElement root = xml.CreateRoot("material");
    if (!Save(root))
        return false;
    return xml.Save(dest);
}

// Writes the elements Load reads. Entries without a technique and units without a texture are left
// out, so empty slots in techniques_ close up when the file is loaded again.
bool Material::Save(XMLElement& dest) const
{
    if (dest.IsNull())
    {
        URHO3D_LOGERROR("Can not save material to null XML element");
        return false;
    }
    for (const TechniqueEntry& entry : techniques_)
    {
        // The technique as the file named it, not the copy carrying the material's defines.
        Technique* tech = entry.original_ ? entry.original_.Get() : entry.technique_.Get();
        if (!tech)
            continue;
        XMLElement techElem = dest.CreateChild("technique");
        techElem.SetAttribute("name", tech->GetName());
        techElem.SetInt("quality", entry.qualityLevel_);
        techElem.SetFloat("loddistance", entry.lodDistance_);
    }
    for (const auto& texture : textures_)
    {
        if (!texture.second)
            continue;
        XMLElement texElem = dest.CreateChild("texture");
        const String& unitName = Graphics::GetTextureUnitName(texture.first);
        // A unit without a name is written as its number.
        texElem.SetAttribute("unit", unitName.Empty() ? String(static_cast<int>(texture.first)) : unitName);
        texElem.SetAttribute("name", texture.second->GetName());
    }
    if (!vertexShaderDefines_.Trimmed().Empty() || !pixelShaderDefines_.Trimmed().Empty())
    {
        XMLElement shaderElem = dest.CreateChild("shader");
        shaderElem.SetAttribute("vsdefines", vertexShaderDefines_);
        shaderElem.SetAttribute("psdefines", pixelShaderDefines_);
    }
    for (const auto& parameter : shaderParameters_)
    {
        XMLElement paramElem = dest.CreateChild("parameter");
        // The map key is only a hash, so the readable name comes from the parameter itself.
        paramElem.SetAttribute("name", parameter.second.name_);
        // Without its type, an integer 5 would load as the float 5, and a colour's four numbers as
        // a Vector4.
        const VariantType type = parameter.second.value_.GetType();
        // Types the plain number list can not tell apart keep their type name.
        if (type != VAR_FLOAT && type != VAR_VECTOR2 && type != VAR_VECTOR3 && type != VAR_VECTOR4 &&
            type != VAR_MATRIX3 && type != VAR_MATRIX3X4 && type != VAR_MATRIX4)
            paramElem.SetAttribute("type", parameter.second.value_.GetTypeName());
        paramElem.SetAttribute("value", parameter.second.value_.ToString());
    }
    dest.CreateChild("cull").SetAttribute("value", cullModeNames[cullMode_]);
    dest.CreateChild("shadowcull").SetAttribute("value", cullModeNames[shadowCullMode_]);
    dest.CreateChild("fill").SetAttribute("value", fillModeNames[fillMode_]);
    XMLElement biasElem = dest.CreateChild("depthbias");
    biasElem.SetFloat("constant", constantDepthBias_);
    biasElem.SetFloat("slopescaled", slopeScaledDepthBias_);
    dest.CreateChild("alphatocoverage").SetBool("enable", alphaToCoverage_);
    dest.CreateChild("lineantialias").SetBool("enable", lineAntiAlias_);
    dest.CreateChild("renderorder").SetUInt("value", renderOrder_);
    dest.CreateChild("occlusion").SetBool("enable", occlusion_);
    return true;
}

// Zero is ignored, so this can not empty the list. A smaller count drops entries from the end; a
// larger one adds empty entries.
void Material::SetNumTechniques(unsigned num)
{
    if (!num)
        return;
    techniques_.resize(num);
}

// Replaces the entry at index, growing the list when needed: index 3 on a list of one leaves empty
// entries at 1 and 2. The list is not sorted again, so the index stays valid for the caller.
void Material::SetTechnique(unsigned index, Technique* tech, int qualityLevel, float lodDistance)
{
    if (index >= techniques_.size())
        techniques_.resize(index + 1);
    techniques_[index] = TechniqueEntry(tech, qualityLevel, lodDistance);
    ApplyShaderDefines(index);
}

void Material::SetVertexShaderDefines(const String& defines)
{
    // Unchanged defines return early, because applying them clones each technique again.
    if (defines == vertexShaderDefines_)
        return;
    vertexShaderDefines_ = defines;
    for (unsigned i = 0; i < techniques_.size(); ++i)
        ApplyShaderDefines(i);
}

void Material::SetPixelShaderDefines(const String& defines)
{
    if (defines == pixelShaderDefines_)
        return;
    pixelShaderDefines_ = defines;
    for (unsigned i = 0; i < techniques_.size(); ++i)
        ApplyShaderDefines(i);
}

// Rebuilds technique_ from original_ on each call, so defines replace one another and do not pile
// up: going from "A" to "B" leaves the passes with their own defines plus "B", not "A B".
void Material::ApplyShaderDefines(unsigned index)
{
    if (index >= techniques_.size())
        return;
    TechniqueEntry& entry = techniques_[index];
    if (!entry.original_)
        return;
    // Without defines the entry goes back to sharing the original technique, and no copy is
    // needed.
    if (vertexShaderDefines_.Trimmed().Empty() && pixelShaderDefines_.Trimmed().Empty())
    {
        entry.technique_ = entry.original_;
        return;
    }
    // The original may be the cache's own object, shared with other materials, so the defines go
    // on a copy of it.
    SharedPtr<Technique> copy = entry.original_->Clone(entry.original_->GetName());
    for (Pass* pass : copy->GetPasses())
    {
        // The trim removes the joining space when one side is empty: "" and "X" give "X", while
        // "P" and "X" give "P X".
        pass->SetVertexShaderDefines((pass->GetVertexShaderDefines() + " " + vertexShaderDefines_).Trimmed());
        pass->SetPixelShaderDefines((pass->GetPixelShaderDefines() + " " + pixelShaderDefines_).Trimmed());
    }
    entry.technique_ = copy;
}

// Adds the parameter or replaces the one of the same name, then brings the values derived from the
// map up to date.
void Material::SetShaderParameter(const String& name, const Variant& value)
{
    MaterialShaderParameter parameter;
    parameter.name_ = name;
    parameter.value_ = value;
    const StringHash nameHash(name);
    shaderParameters_[nameHash] = parameter;
    if (nameHash == PSP_MATSPECCOLOR)
    {
        const VariantType type = value.GetType();
        if (type == VAR_VECTOR3)
            specular_ = value.GetVector3() != Vector3::ZERO;
        else if (type == VAR_VECTOR4)
        {
            // The fourth component is not looked at, so the default (0, 0, 0, 1) is not specular
            // while (0.2, 0, 0, 1) is.
            const Vector4& v = value.GetVector4();
            specular_ = v.x_ > 0.0f || v.y_ > 0.0f || v.z_ > 0.0f;
        }
        else if (type == VAR_COLOR)
        {
            const Color& c = value.GetColor();
            specular_ = c.r_ > 0.0f || c.g_ > 0.0f || c.b_ > 0.0f;
        }
    }
    RefreshShaderParameterHash();
}

void Material::RemoveShaderParameter(const String& name)
{
    const StringHash nameHash(name);
    shaderParameters_.erase(nameHash);
    if (nameHash == PSP_MATSPECCOLOR)
        specular_ = false;
    RefreshShaderParameterHash();
}

// A null texture clears the unit; a unit out of range is ignored.
void Material::SetTexture(TextureUnit unit, Texture* texture)
{
    if (unit >= MAX_TEXTURE_UNITS)
        return;
    if (texture)
        textures_[unit] = texture;
    else
        textures_.erase(unit);
}

// Builds two rows, read as u' = u0*u + u1*v + uOffset and v' = v0*u + v1*v + vOffset. The rotation
// is in degrees.
void Material::SetUVTransform(const Vector2& offset, float rotation, const Vector2& repeat)
{
    const float radians = rotation * M_DEGTORAD;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Rotation about the texture centre, then repeat, then offset.
    const float u0 = c * repeat.x_;
    const float u1 = -s * repeat.x_;
    const float v0 = s * repeat.y_;
    const float v1 = c * repeat.y_;
    // Keeps the texture centre fixed under rotation and repeat, so (0.5, 0.5) maps to (0.5, 0.5)
    // plus the offset. With 90 degrees, repeat 1 and no offset, u0 = 0, u1 = -1, v0 = 1 and v1 =
    // 0, giving uOffset = 1 and vOffset = 0; the centre's u' is then -0.5 + 1 = 0.5.
    const float uOffset = offset.x_ + 0.5f - 0.5f * (u0 + u1);
    const float vOffset = offset.y_ + 0.5f - 0.5f * (v0 + v1);
    SetShaderParameter("UOffset", Vector4(u0, u1, 0.0f, uOffset));
    SetShaderParameter("VOffset", Vector4(v0, v1, 0.0f, vOffset));
}

void Material::SetUVTransform(const Vector2& offset, float rotation, float repeat)
{
    SetUVTransform(offset, rotation, Vector2(repeat, repeat));
}

// A value out of range becomes CULL_CCW, since Save uses the stored mode as an index into
// cullModeNames.
void Material::SetCullMode(CullMode mode)
{
    cullMode_ = mode < MAX_CULLMODES ? mode : CULL_CCW;
}

void Material::SetShadowCullMode(CullMode mode)
{
    shadowCullMode_ = mode < MAX_CULLMODES ? mode : CULL_CCW;
}

void Material::SetFillMode(FillMode mode)
{
    fillMode_ = mode;
}

void Material::SetDepthBias(float constantBias, float slopeScaledBias)
{
    // Values outside the range are limited, not refused: a constant bias of 2 is stored as 1.
    constantDepthBias_ = std::clamp(constantBias, -1.0f, 1.0f);
    slopeScaledDepthBias_ = std::clamp(slopeScaledBias, -16.0f, 16.0f);
}

void Material::SetAlphaToCoverage(bool enable)
{
    alphaToCoverage_ = enable;
}

void Material::SetLineAntiAlias(bool enable)
{
    lineAntiAlias_ = enable;
}

void Material::SetRenderOrder(unsigned char order)
{
    renderOrder_ = order;
}

void Material::SetOcclusion(bool enable)
{
    occlusion_ = enable;
}

// Acts on the techniques in use. For a material without defines those are the original objects, so
// other materials sharing them are affected too.
void Material::ReleaseShaders()
{
    for (TechniqueEntry& entry : techniques_)
    {
        if (entry.technique_)
            entry.technique_->ReleaseShaders();
    }
}

// Techniques and textures are shared with the source, not duplicated. Changing the clone's defines
// later gives it its own technique copies and leaves the source's alone. A field added to Material
// needs a line here, or the clone keeps its default.
SharedPtr<Material> Material::Clone(const String& cloneName) const
{
    SharedPtr<Material> clone(new Material(GetContext()));
    clone->SetName(cloneName);
    clone->techniques_ = techniques_;
    clone->textures_ = textures_;
    clone->shaderParameters_ = shaderParameters_;
    clone->vertexShaderDefines_ = vertexShaderDefines_;
    clone->pixelShaderDefines_ = pixelShaderDefines_;
    clone->cullMode_ = cullMode_;
    clone->shadowCullMode_ = shadowCullMode_;
    clone->fillMode_ = fillMode_;
    clone->constantDepthBias_ = constantDepthBias_;
    clone->slopeScaledDepthBias_ = slopeScaledDepthBias_;
    clone->renderOrder_ = renderOrder_;
    clone->alphaToCoverage_ = alphaToCoverage_;
    clone->lineAntiAlias_ = lineAntiAlias_;
    clone->occlusion_ = occlusion_;
    // The parameter map was assigned directly, without SetShaderParameter, so the two values
    // derived from it must be copied as well.
    clone->specular_ = specular_;
    clone->shaderParameterHash_ = shaderParameterHash_;
    clone->SetMemoryUse(GetMemoryUse());
    return clone;
}

// Largest LOD distance first, then highest quality; equal entries keep their order. As
// distance/quality pairs, 0/0, 50/0, 0/2 become 50/0, 0/2, 0/0.
void Material::SortTechniques()
{
    std::stable_sort(techniques_.begin(), techniques_.end(), [](const TechniqueEntry& lhs, const TechniqueEntry& rhs) {
        if (lhs.lodDistance_ != rhs.lodDistance_)
            return lhs.lodDistance_ > rhs.lodDistance_;
        return lhs.qualityLevel_ > rhs.qualityLevel_;
    });
}

// The reference points into techniques_, so it must not be kept across calls that resize or sort
// the list.
const TechniqueEntry& Material::GetTechniqueEntry(unsigned index) const
{
    return index < techniques_.size() ? techniques_[index] : noEntry;
}

Technique* Material::GetTechnique(unsigned index) const
{
    return index < techniques_.size() ? techniques_[index].technique_.Get() : nullptr;
}

Pass* Material::GetPass(unsigned index, const String& passName) const
{
    Technique* tech = GetTechnique(index);
    return tech ? tech->GetPass(passName) : nullptr;
}

Texture* Material::GetTexture(TextureUnit unit) const
{
    auto it = textures_.find(unit);
    return it != textures_.end() ? it->second.Get() : nullptr;
}

// An unknown name gives Variant::EMPTY. Otherwise the reference is to the stored value, which a
// later change to that parameter alters or removes.
const Variant& Material::GetShaderParameter(const String& name) const
{
    auto it = shaderParameters_.find(StringHash(name));
    return it != shaderParameters_.end() ? it->second.value_ : Variant::EMPTY;
}

// Trims and lowercases first, so " Diff " is accepted as "diff". Load rejects a result of
// MAX_TEXTURE_UNITS or above.
TextureUnit Material::ParseTextureUnitName(String name)
{
    name = name.Trimmed().ToLower();
    // Short forms seen in hand-written files.
    if (name == "diff" || name == "albedo")
        return TU_DIFFUSE;
    if (name == "norm")
        return TU_NORMAL;
    if (name == "spec")
        return TU_SPECULAR;
    if (name == "env")
        return TU_ENVIRONMENT;
    return Graphics::GetTextureUnit(name);
}

// Infers the type from the text: a leading letter means a bool, otherwise the count of
// space-separated parts decides. "0.5" is a float and "1 0 0 1" a Vector4, while five numbers
// match no type and give an empty Variant.
Variant Material::ParseShaderParameterValue(const String& value)
{
    const String trimmed = value.Trimmed();
    if (!trimmed.Empty() && IsAlpha(static_cast<unsigned char>(trimmed[0])))
        return Variant(ToBool(trimmed));
    const StringVector parts = trimmed.Split(' ');
    switch (parts.size())
    {
    case 1: return Variant(ToFloat(trimmed));
    case 2: return Variant(ToVector2(trimmed));
    case 3: return Variant(ToVector3(trimmed));
    case 4: return Variant(ToVector4(trimmed));
    case 9: return Variant(ToMatrix3(trimmed));
    case 12: return Variant(ToMatrix3x4(trimmed));
    case 16: return Variant(ToMatrix4(trimmed));
    default: return Variant();
    }
}

// Combines the name hash and the value's text for each parameter, so a change to either alters the
// result. For a single parameter hashing to 5 with text hashing to 7 it is (0*31 + 5)*31 + 7 =
// 162. Unsigned overflow wraps, and an empty map gives 0.
void Material::RefreshShaderParameterHash()
{
    unsigned hash = 0;
    for (const auto& parameter : shaderParameters_)
    {
        hash = hash * 31u + parameter.first.Value();
        const String text = parameter.second.value_.ToString();
        hash = hash * 31u + text.ToHash();
    }
    shaderParameterHash_ = hash;
}

}
