/*
 * Loads, saves and copies techniques, which are sets of rendering passes described in XML. A
 * global table gives each pass name a number, and each technique stores its passes in a vector at
 * those numbers, with null in the gaps. Load resolves the shaders and defines set on the root into
 * each pass, so afterwards a pass stands on its own, and Save writes it that way. Passes also hold
 * caches of shader variations, which are dropped when a shader name, its defines or its excludes
 * change through the setters.
 */
#include "engine/graphics/Technique.h"

#include "engine/core/StringUtils.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/ShaderVariation.h"
#include "engine/io/Deserializer.h"
#include "engine/io/Log.h"
#include "engine/resource/XMLElement.h"
#include "engine/resource/XMLFile.h"

namespace Urho3D
{

namespace
{

// The order in these tables must follow the enums: Load casts the position of a name to the enum
// value and Save indexes with that value. For example, "perpixel" is at 2, the value of
// LIGHTING_PERPIXEL.
const char* const blendModeNames[] = {"replace", "add", "multiply", "alpha", "addalpha", "premulalpha",
    "invdestalpha", "subtract", "subtractalpha"};
const char* const compareModeNames[] = {"always", "equal", "notequal", "less", "lessequal", "greater", "greaterequal"};
const char* const lightingModeNames[] = {"unlit", "pervertex", "perpixel"};
// MAX_CULLMODES has no name here, so Save must leave it out before indexing.
const char* const cullModeNames[] = {"none", "ccw", "cw"};

// Joins with a single space and puts the technique's defines first: " A B " and "C" give "A B C".
// When one side is empty no stray space is added.
String MergeDefines(const String& base, const String& extra)
{
    if (base.Empty())
        return extra.Trimmed();
    if (extra.Empty())
        return base.Trimmed();
    return base.Trimmed() + " " + extra.Trimmed();
}

}

namespace
{

/// Built on first use, so pass indices can be asked for during static initialisation elsewhere.
std::unordered_map<String, unsigned>& PassIndices()
{
    static std::unordered_map<String, unsigned> indices;
    return indices;
}

}

// These run in order during static initialisation, so "base" gets 0 and "shadow" gets 7 unless
// other static code has asked for a pass name earlier. Use the variables, not the numbers.
unsigned Technique::basePassIndex = Technique::GetPassIndex("base");
unsigned Technique::alphaPassIndex = Technique::GetPassIndex("alpha");
unsigned Technique::materialPassIndex = Technique::GetPassIndex("material");
unsigned Technique::deferredPassIndex = Technique::GetPassIndex("deferred");
unsigned Technique::lightPassIndex = Technique::GetPassIndex("light");
unsigned Technique::litBasePassIndex = Technique::GetPassIndex("litbase");
unsigned Technique::litAlphaPassIndex = Technique::GetPassIndex("litalpha");
unsigned Technique::shadowPassIndex = Technique::GetPassIndex("shadow");

// Lower case here matches GetPassIndex, so "Base" and "base" name the same pass.
Pass::Pass(const String& name) : name_(name.ToLower()) {}

Pass::~Pass() = default;

void Pass::SetVertexShader(const String& name)
{
    vertexShaderName_ = name;
    // Cached variations were made for the old shader name, so they must go; the other setters
    // below do the same for their part.
    ReleaseShaders();
}

void Pass::SetPixelShader(const String& name)
{
    pixelShaderName_ = name;
    ReleaseShaders();
}

void Pass::SetVertexShaderDefines(const String& defines)
{
    vertexShaderDefines_ = defines;
    ReleaseShaders();
}

void Pass::SetPixelShaderDefines(const String& defines)
{
    pixelShaderDefines_ = defines;
    ReleaseShaders();
}

void Pass::SetVertexShaderDefineExcludes(const String& excludes)
{
    vertexShaderDefineExcludes_ = excludes;
    ReleaseShaders();
}

void Pass::SetPixelShaderDefineExcludes(const String& excludes)
{
    pixelShaderDefineExcludes_ = excludes;
    ReleaseShaders();
}

void Pass::ReleaseShaders()
{
    vertexShaders_.clear();
    pixelShaders_.clear();
    // Zero is also the initial value, so the pass looks as if its shaders had never been loaded.
    shadersLoadedFrameNumber_ = 0;
}

Technique::Technique(Context* context) : Resource(context) {}

Technique::~Technique() = default;

unsigned Technique::GetPassIndex(const String& passName)
{
    // Pass indices are global so the renderer can look a pass up by number in any technique.
    const String lower = passName.ToLower();
    std::unordered_map<String, unsigned>& indices = PassIndices();
    auto it = indices.find(lower);
    if (it != indices.end())
        return it->second;
    // The size is read before the insert, so the first name gets 0 and the numbers have no gaps.
    // Entries are never removed, which keeps a number valid for the whole run.
    const unsigned index = static_cast<unsigned>(indices.size());
    indices[lower] = index;
    return index;
}

bool Technique::BeginLoad(Deserializer& source)
{
    XMLFile xml(GetContext());
    if (!xml.Load(source))
    {
        URHO3D_LOGERROR("Failed to parse technique " + source.GetName());
        return false;
    }
    XMLElement root = xml.GetRoot();
    // Both failure paths return before Load(root), so the passes held so far stay as they were.
    if (root.IsNull() || root.GetName() != "technique")
    {
        URHO3D_LOGERROR("Technique " + source.GetName() + " has no technique root element");
        return false;
    }
    return Load(root);
}

bool Technique::Load(const XMLElement& root)
{
    // Loading again replaces the passes instead of merging into them. Raw Pass pointers handed out
    // earlier stay valid only if someone else holds a reference.
    passes_.clear();
    isDesktop_ = root.HasAttribute("desktop") ? root.GetBool("desktop") : false;

    const String globalVS = root.GetAttribute("vs");
    const String globalPS = root.GetAttribute("ps");
    const String globalVSDefines = root.GetAttribute("vsdefines");
    const String globalPSDefines = root.GetAttribute("psdefines");

    for (XMLElement passElem = root.GetChild("pass"); passElem; passElem = passElem.GetNext("pass"))
    {
        // A pass without a name has no slot to go to; it is skipped and the rest of the technique
        // still loads.
        if (!passElem.HasAttribute("name"))
        {
            URHO3D_LOGERROR("Missing pass name in technique " + GetName());
            continue;
        }
        // A repeated name returns the pass made earlier. The later element then overwrites its
        // shaders, defines and excludes, but optional states it does not mention keep their
        // earlier values.
        Pass* pass = CreatePass(passElem.GetAttribute("name"));

        pass->vertexShaderName_ = passElem.HasAttribute("vs") ? passElem.GetAttribute("vs") : globalVS;
        pass->pixelShaderName_ = passElem.HasAttribute("ps") ? passElem.GetAttribute("ps") : globalPS;
        // A pass's own shader replaces the technique's, and then the technique's defines do not apply.
        pass->vertexShaderDefines_ = passElem.HasAttribute("vs")
            ? passElem.GetAttribute("vsdefines").Trimmed()
            : MergeDefines(globalVSDefines, passElem.GetAttribute("vsdefines"));
        // Each shader stage is decided separately: a pass with its own "ps" but no "vs" still
        // takes the technique's vertex shader and vertex defines.
        pass->pixelShaderDefines_ = passElem.HasAttribute("ps")
            ? passElem.GetAttribute("psdefines").Trimmed()
            : MergeDefines(globalPSDefines, passElem.GetAttribute("psdefines"));
        pass->vertexShaderDefineExcludes_ = passElem.GetAttribute("vsexcludes");
        pass->pixelShaderDefineExcludes_ = passElem.GetAttribute("psexcludes");

        if (passElem.HasAttribute("lighting"))
            pass->lightingMode_ = static_cast<PassLightingMode>(
                FindName(lightingModeNames, passElem.GetAttribute("lighting"), LIGHTING_UNLIT));
        if (passElem.HasAttribute("blend"))
            pass->blendMode_ = static_cast<BlendMode>(FindName(blendModeNames, passElem.GetAttribute("blend"), BLEND_REPLACE));
        // An unknown name falls back to MAX_CULLMODES, which leaves the choice to the material.
        if (passElem.HasAttribute("cull"))
            pass->cullMode_ = static_cast<CullMode>(FindName(cullModeNames, passElem.GetAttribute("cull"), MAX_CULLMODES));
        if (passElem.HasAttribute("depthtest"))
        {
            // Lowered first so that "False" is caught too. Save later writes this mode as
            // "always", not "false".
            const String value = passElem.GetAttribute("depthtest").ToLower();
            // "false" is accepted as a synonym for always passing.
            pass->depthTestMode_ = value == "false"
                ? CMP_ALWAYS
                : static_cast<CompareMode>(FindName(compareModeNames, value, CMP_LESSEQUAL));
        }
        if (passElem.HasAttribute("depthwrite"))
            pass->depthWrite_ = passElem.GetBool("depthwrite");
        if (passElem.HasAttribute("alphamask"))
            pass->alphaMask_ = passElem.GetBool("alphamask");
        if (passElem.HasAttribute("alphatocoverage"))
            pass->alphaToCoverage_ = passElem.GetBool("alphatocoverage");
        if (passElem.HasAttribute("desktop"))
            pass->isDesktop_ = passElem.GetBool("desktop");
    }
    return true;
}

bool Technique::Save(Serializer& dest) const
{
    XMLFile xml(GetContext());
    XMLElement root = xml.CreateRoot("technique");
    if (isDesktop_)
        root.SetBool("desktop", true);
    // The root gets no shaders or defines, because each pass already holds the merged result. With
    // "vs" written on each pass, loading the file does not merge the defines a second time.
    for (const SharedPtr<Pass>& pass : passes_)
    {
        if (!pass)
            continue;
        XMLElement passElem = root.CreateChild("pass");
        passElem.SetAttribute("name", pass->GetName());
        passElem.SetAttribute("vs", pass->GetVertexShader());
        passElem.SetAttribute("ps", pass->GetPixelShader());
        if (!pass->GetVertexShaderDefines().Empty())
            passElem.SetAttribute("vsdefines", pass->GetVertexShaderDefines());
        if (!pass->GetPixelShaderDefines().Empty())
            passElem.SetAttribute("psdefines", pass->GetPixelShaderDefines());
        if (!pass->GetVertexShaderDefineExcludes().Empty())
            passElem.SetAttribute("vsexcludes", pass->GetVertexShaderDefineExcludes());
        if (!pass->GetPixelShaderDefineExcludes().Empty())
            passElem.SetAttribute("psexcludes", pass->GetPixelShaderDefineExcludes());
        // From here on a state is written only when it differs from the initial value in Pass,
        // which Load leaves in place for a missing attribute. A changed default there has to be
        // changed here too.
        if (pass->GetLightingMode() != LIGHTING_UNLIT)
            passElem.SetAttribute("lighting", lightingModeNames[pass->GetLightingMode()]);
        if (pass->GetBlendMode() != BLEND_REPLACE)
            passElem.SetAttribute("blend", blendModeNames[pass->GetBlendMode()]);
        if (pass->GetCullMode() != MAX_CULLMODES)
            passElem.SetAttribute("cull", cullModeNames[pass->GetCullMode()]);
        if (pass->GetDepthTestMode() != CMP_LESSEQUAL)
            passElem.SetAttribute("depthtest", compareModeNames[pass->GetDepthTestMode()]);
        // Depth writing is on by default, so only false needs to be stored.
        if (!pass->GetDepthWrite())
            passElem.SetBool("depthwrite", false);
        if (pass->GetAlphaMask())
            passElem.SetBool("alphamask", true);
        if (pass->GetAlphaToCoverage())
            passElem.SetBool("alphatocoverage", true);
        if (pass->IsDesktop())
            passElem.SetBool("desktop", true);
    }
    return xml.Save(dest);
}

Pass* Technique::CreatePass(const String& name)
{
    const unsigned index = GetPassIndex(name);
    if (index < passes_.size() && passes_[index])
        return passes_[index];
    // The vector grows just far enough: with one slot and index 4 it becomes five long, and slots
    // 1 to 3 stay null.
    if (index >= passes_.size())
        passes_.resize(index + 1);
    SharedPtr<Pass> pass(new Pass(name));
    pass->index_ = index;
    passes_[index] = pass;
    return pass;
}

void Technique::RemovePass(const String& name)
{
    const unsigned index = GetPassIndex(name);
    // The slot is emptied, not erased, since erasing would move later passes away from their
    // global numbers. A name new to the table gets a number past the end of passes_, so nothing
    // happens.
    if (index < passes_.size())
        passes_[index].Reset();
}

void Technique::ReleaseShaders()
{
    for (const SharedPtr<Pass>& pass : passes_)
    {
        if (pass)
            pass->ReleaseShaders();
    }
}

SharedPtr<Technique> Technique::Clone(const String& cloneName) const
{
    SharedPtr<Technique> clone(new Technique(GetContext()));
    clone->SetName(cloneName);
    clone->isDesktop_ = isDesktop_;
    // Null slots are copied as gaps, so each pass keeps its number in the clone.
    clone->passes_.resize(passes_.size());
    for (unsigned i = 0; i < passes_.size(); ++i)
    {
        if (!passes_[i])
            continue;
        SharedPtr<Pass> pass(new Pass(passes_[i]->GetName()));
        const Pass& src = *passes_[i];
        // The fields are copied one by one, so a new setting in Pass must be added here as well.
        // The shader caches and their frame number are left out, and the clone starts with none
        // loaded.
        pass->index_ = src.index_;
        pass->blendMode_ = src.blendMode_;
        pass->cullMode_ = src.cullMode_;
        pass->depthTestMode_ = src.depthTestMode_;
        pass->lightingMode_ = src.lightingMode_;
        pass->depthWrite_ = src.depthWrite_;
        pass->alphaToCoverage_ = src.alphaToCoverage_;
        pass->alphaMask_ = src.alphaMask_;
        pass->isDesktop_ = src.isDesktop_;
        pass->vertexShaderName_ = src.vertexShaderName_;
        pass->pixelShaderName_ = src.pixelShaderName_;
        pass->vertexShaderDefines_ = src.vertexShaderDefines_;
        pass->pixelShaderDefines_ = src.pixelShaderDefines_;
        pass->vertexShaderDefineExcludes_ = src.vertexShaderDefineExcludes_;
        pass->pixelShaderDefineExcludes_ = src.pixelShaderDefineExcludes_;
        clone->passes_[i] = pass;
    }
    return clone;
}

Pass* Technique::GetPass(unsigned passIndex) const
{
    // The vector reaches only to the highest number this technique has used, so a valid global
    // index can lie past its end.
    return passIndex < passes_.size() ? passes_[passIndex].Get() : nullptr;
}

Pass* Technique::GetPass(const String& name) const
{
    const std::unordered_map<String, unsigned>& indices = PassIndices();
    // Searches the table directly instead of calling GetPassIndex, so that asking for an unknown
    // name does not register it.
    auto it = indices.find(name.ToLower());
    return it != indices.end() ? GetPass(it->second) : nullptr;
}

unsigned Technique::GetNumPasses() const
{
    unsigned count = 0;
    // The vector's size would count the gaps as well, so only filled slots are added up.
    for (const SharedPtr<Pass>& pass : passes_)
        count += pass ? 1 : 0;
    return count;
}

std::vector<String> Technique::GetPassNames() const
{
    std::vector<String> names;
    // Names come out in order of global pass number, which may differ from the order in the XML
    // file.
    for (const SharedPtr<Pass>& pass : passes_)
    {
        if (pass)
            names.push_back(pass->GetName());
    }
    return names;
}

std::vector<Pass*> Technique::GetPasses() const
{
    // Same order as GetPassNames, so the two lists match by position. The pointers carry no
    // ownership; the technique's own references keep the passes alive.
    std::vector<Pass*> result;
    for (const SharedPtr<Pass>& pass : passes_)
    {
        if (pass)
            result.push_back(pass);
    }
    return result;
}

}
