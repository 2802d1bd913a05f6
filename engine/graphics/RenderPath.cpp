/*
 * Reads render path XML into two ordered lists, render targets and commands, and edits them by
 * index, name or tag. RenderPath::Append walks the XML and lets each entry's own Load fill it in;
 * attributes that are absent mostly leave the defaults in place. Names and tags are compared
 * without case, and a tag groups entries so that they can be switched or removed together. Shader
 * parameters are keyed by the hash of their name, and misses return shared empty values instead of
 * failing.
 */
#include "engine/graphics/RenderPath.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Material.h"
#include "engine/io/Log.h"
#include "engine/resource/XMLFile.h"

#include <algorithm>

namespace Urho3D
{

namespace
{

// The index is cast to RenderCommandType, so the order must match the enum: "quad" at index 3
// becomes CMD_QUAD.
const char* const commandTypeNames[] = {"none", "clear", "scenepass", "quad", "forwardlights", "lightvolumes",
    "renderui", "sendevent"};
// Indexed the same way for BlendMode; entries must follow that enum's order.
const char* const blendModeNames[] = {"replace", "add", "multiply", "alpha", "addalpha", "premulalpha",
    "invdestalpha", "subtract", "subtractalpha"};

// An empty tag matches nothing, not even an empty wanted string, so calls with "" leave untagged
// entries alone.
bool HasTag(const String& tag, const String& wanted)
{
    return !tag.Empty() && tag.Compare(wanted, false) == 0;
}

}

void RenderTargetInfo::Load(const XMLElement& element)
{
    name_ = element.GetAttribute("name");
    tag_ = element.GetAttribute("tag");
    if (element.HasAttribute("enabled"))
        enabled_ = element.GetBool("enabled");
    if (element.HasAttribute("cubemap"))
        cubemap_ = element.GetBool("cubemap");
    String format = element.GetAttributeLower("format");
    if (!format.Empty())
        format_ = format;
    if (element.HasAttribute("filter"))
        filtered_ = element.GetBool("filter");
    if (element.HasAttribute("srgb"))
        sRGB_ = element.GetBool("srgb");
    if (element.HasAttribute("persistent"))
        persistent_ = element.GetBool("persistent");

    // width and height come after size and override one component each: size "512 512" with height
    // 256 gives 512 by 256.
    if (element.HasAttribute("size"))
        size_ = element.GetVector2("size");
    if (element.HasAttribute("width"))
        size_.x_ = element.GetFloat("width");
    if (element.HasAttribute("height"))
        size_.y_ = element.GetFloat("height");
    // A relative size replaces any absolute one, and size_ then holds factors, which must be read
    // together with sizeMode_. The first of the three attributes present wins.
    if (element.HasAttribute("sizedivisor"))
    {
        size_ = element.GetVector2("sizedivisor");
        sizeMode_ = SIZE_VIEWPORTDIVISOR;
    }
    else if (element.HasAttribute("rtsizedivisor"))
    {
        size_ = element.GetVector2("rtsizedivisor");
        sizeMode_ = SIZE_VIEWPORTDIVISOR;
    }
    else if (element.HasAttribute("sizemultiplier"))
    {
        size_ = element.GetVector2("sizemultiplier");
        sizeMode_ = SIZE_VIEWPORTMULTIPLIER;
    }
}

void RenderPathCommand::Load(const XMLElement& element)
{
    String type = element.GetAttributeLower("type");
    // Reset first, so an unknown name ends as CMD_NONE. The text "none" ends there too and is
    // warned about alike; Append then drops the command.
    type_ = CMD_NONE;
    for (unsigned i = 0; i < sizeof(commandTypeNames) / sizeof(commandTypeNames[0]); ++i)
    {
        if (type == commandTypeNames[i])
            type_ = static_cast<RenderCommandType>(i);
    }
    if (type_ == CMD_NONE)
        URHO3D_LOGWARNING("Unknown render path command type " + type);

    tag_ = element.GetAttribute("tag");
    if (element.HasAttribute("enabled"))
        enabled_ = element.GetBool("enabled");
    if (element.HasAttribute("metadata"))
        metadata_ = element.GetAttribute("metadata");

    // Just the attributes of the command's own kind are read here; those below the switch are read
    // for every kind.
    switch (type_)
    {
    case CMD_CLEAR:
        // Each buffer is cleared only if its attribute is present, so a clear command with none of
        // the three keeps clearFlags_ at 0. The colour "fog" is a keyword, not a value to parse.
        if (element.HasAttribute("color"))
        {
            clearFlags_ |= CLEAR_COLOR;
            if (element.GetAttributeLower("color") == "fog")
                useFogColor_ = true;
            else
                clearColor_ = element.GetColor("color");
        }
        if (element.HasAttribute("depth"))
        {
            clearFlags_ |= CLEAR_DEPTH;
            clearDepth_ = element.GetFloat("depth");
        }
        if (element.HasAttribute("stencil"))
        {
            clearFlags_ |= CLEAR_STENCIL;
            clearStencil_ = element.GetUInt("stencil");
        }
        break;
    case CMD_SCENEPASS:
        pass_ = element.GetAttribute("pass");
        // Anything but "backtofront", a missing attribute included, means front to back.
        sortMode_ = element.GetAttributeLower("sort") == "backtofront" ? SORT_BACKTOFRONT : SORT_FRONTTOBACK;
        if (element.HasAttribute("marktostencil"))
            markToStencil_ = element.GetBool("marktostencil");
        if (element.HasAttribute("vertexlights"))
            vertexLights_ = element.GetBool("vertexlights");
        break;
    case CMD_FORWARDLIGHTS:
        pass_ = element.GetAttribute("pass");
        if (element.HasAttribute("uselitbase"))
            useLitBase_ = element.GetBool("uselitbase");
        break;
    case CMD_SENDEVENT:
        eventName_ = element.GetAttribute("name");
        break;
    default:
        break;
    }

    vertexShaderName_ = element.GetAttribute("vs");
    pixelShaderName_ = element.GetAttribute("ps");
    vertexShaderDefines_ = element.GetAttribute("vsdefines");
    pixelShaderDefines_ = element.GetAttribute("psdefines");
    if (element.HasAttribute("blend"))
    {
        String blend = element.GetAttributeLower("blend");
        for (unsigned i = 0; i < sizeof(blendModeNames) / sizeof(blendModeNames[0]); ++i)
        {
            if (blend == blendModeNames[i])
                blendMode_ = static_cast<BlendMode>(i);
        }
    }

    // outputs_ starts with one "viewport" entry, so index 0 exists. Child elements are applied
    // afterwards and can override it or add further targets.
    if (element.HasAttribute("output"))
        outputs_[0] = element.GetAttribute("output");
    for (XMLElement output = element.GetChild("output"); output; output = output.GetNext("output"))
        SetOutput(output.GetUInt("index"), output.GetAttribute("name"));
    depthStencilName_ = element.GetAttribute("depthstencil");

    for (XMLElement texture = element.GetChild("texture"); texture; texture = texture.GetNext("texture"))
    {
        TextureUnit unit = Material::ParseTextureUnitName(texture.GetAttribute("unit"));
        if (unit < MAX_TEXTURE_UNITS)
            SetTextureName(unit, texture.GetAttribute("name"));
        else
            URHO3D_LOGWARNING("Unknown texture unit " + texture.GetAttribute("unit") + " in render path");
    }
    for (XMLElement parameter = element.GetChild("parameter"); parameter; parameter = parameter.GetNext("parameter"))
        SetShaderParameter(parameter.GetAttribute("name"), Material::ParseShaderParameterValue(parameter.GetAttribute("value")));
}

void RenderPathCommand::SetTextureName(TextureUnit unit, const String& name)
{
    if (unit < MAX_TEXTURE_UNITS)
        textureNames_[unit] = name;
}

void RenderPathCommand::SetShaderParameter(const String& name, const Variant& value)
{
    // The name is stored beside the value because a hash cannot be turned back into it; an
    // existing value is overwritten.
    shaderParameters_[StringHash(name)] = {name, value};
}

void RenderPathCommand::RemoveShaderParameter(const String& name)
{
    shaderParameters_.erase(StringHash(name));
}

void RenderPathCommand::SetOutput(unsigned index, const String& name)
{
    if (index >= MAX_RENDERTARGETS)
        return;
    // Slots skipped by the growth become empty strings: output 2 set on a new command gives
    // "viewport", "" and the new name.
    if (index >= outputs_.size())
        outputs_.resize(index + 1);
    outputs_[index] = name;
}

const String& RenderPathCommand::GetTextureName(TextureUnit unit) const
{
    // A reference is returned, so a miss needs the lasting String::EMPTY rather than a temporary.
    return unit < MAX_TEXTURE_UNITS ? textureNames_[unit] : String::EMPTY;
}

const Variant& RenderPathCommand::GetShaderParameter(const String& name) const
{
    auto it = shaderParameters_.find(StringHash(name));
    return it != shaderParameters_.end() ? it->second.second : Variant::EMPTY;
}

const String& RenderPathCommand::GetOutputName(unsigned index) const
{
    return index < outputs_.size() ? outputs_[index] : String::EMPTY;
}

bool RenderPathCommand::ReadsViewport() const
{
    for (const String& name : textureNames_)
    {
        if (name.Compare("viewport", false) == 0)
            return true;
    }
    return false;
}

RenderPath::RenderPath() = default;

RenderPath::~RenderPath() = default;

bool RenderPath::Load(XMLFile* file)
{
    // Cleared before the file is checked, so a failed load leaves the path empty. Renderer relies
    // on that when it fills in its fallback commands.
    renderTargets_.clear();
    commands_.clear();
    return Append(file);
}

bool RenderPath::Append(XMLFile* file)
{
    if (!file)
        return false;
    XMLElement root = file->GetRoot();
    // Only a null root fails here; a root without matching children adds nothing and still returns
    // true.
    if (root.IsNull())
    {
        URHO3D_LOGERROR("Render path " + file->GetName() + " is empty");
        return false;
    }
    for (XMLElement element = root.GetChild("rendertarget"); element; element = element.GetNext("rendertarget"))
    {
        RenderTargetInfo info;
        info.Load(element);
        // Commands refer to targets by name, so one without a name could not be used.
        if (!info.name_.Empty())
            AddRenderTarget(info);
    }
    for (XMLElement element = root.GetChild("command"); element; element = element.GetNext("command"))
    {
        RenderPathCommand command;
        command.Load(element);
        // File order is kept, as commands are carried out in list order. Nothing checks for
        // duplicates, so appending a file twice lists its commands twice.
        if (command.type_ != CMD_NONE)
            commands_.push_back(command);
    }
    return true;
}

SharedPtr<RenderPath> RenderPath::Clone() const
{
    SharedPtr<RenderPath> copy(new RenderPath());
    copy->renderTargets_ = renderTargets_;
    copy->commands_ = commands_;
    return copy;
}

void RenderPath::SetEnabled(const String& tag, bool active)
{
    for (RenderTargetInfo& target : renderTargets_)
    {
        if (HasTag(target.tag_, tag))
            target.enabled_ = active;
    }
    for (RenderPathCommand& command : commands_)
    {
        if (HasTag(command.tag_, tag))
            command.enabled_ = active;
    }
}

// One enabled entry is enough, so a partly disabled group still counts as enabled.
bool RenderPath::IsEnabled(const String& tag) const
{
    for (const RenderTargetInfo& target : renderTargets_)
    {
        if (HasTag(target.tag_, tag) && target.enabled_)
            return true;
    }
    for (const RenderPathCommand& command : commands_)
    {
        if (HasTag(command.tag_, tag) && command.enabled_)
            return true;
    }
    return false;
}

bool RenderPath::IsAdded(const String& tag) const
{
    return std::any_of(renderTargets_.begin(), renderTargets_.end(),
               [&tag](const RenderTargetInfo& target) { return HasTag(target.tag_, tag); }) ||
        std::any_of(commands_.begin(), commands_.end(),
            [&tag](const RenderPathCommand& command) { return HasTag(command.tag_, tag); });
}

// Each entry flips on its own: a group with one entry on and one off stays mixed, with the two
// swapped.
void RenderPath::ToggleEnabled(const String& tag)
{
    for (RenderTargetInfo& target : renderTargets_)
    {
        if (HasTag(target.tag_, tag))
            target.enabled_ = !target.enabled_;
    }
    for (RenderPathCommand& command : commands_)
    {
        if (HasTag(command.tag_, tag))
            command.enabled_ = !command.enabled_;
    }
}

// Commands with the tag stay; RemoveCommands must be called too to take out a whole effect. erase
// drops the tail that remove_if leaves behind the kept entries, whose order does not change.
void RenderPath::RemoveRenderTargets(const String& tag)
{
    renderTargets_.erase(std::remove_if(renderTargets_.begin(), renderTargets_.end(),
                             [&tag](const RenderTargetInfo& target) { return HasTag(target.tag_, tag); }),
        renderTargets_.end());
}

void RenderPath::RemoveCommands(const String& tag)
{
    commands_.erase(std::remove_if(commands_.begin(), commands_.end(),
                        [&tag](const RenderPathCommand& command) { return HasTag(command.tag_, tag); }),
        commands_.end());
}

void RenderPath::AddRenderTarget(const RenderTargetInfo& info)
{
    // A target of the same name is replaced, so appending a file twice does not duplicate it.
    for (RenderTargetInfo& target : renderTargets_)
    {
        if (target.name_.Compare(info.name_, false) == 0)
        {
            // The whole entry is overwritten, tag and enabled state included, while its place in
            // the list stays.
            target = info;
            return;
        }
    }
    renderTargets_.push_back(info);
}

void RenderPath::AddCommand(const RenderPathCommand& command)
{
    commands_.push_back(command);
}

void RenderPath::InsertCommand(unsigned index, const RenderPathCommand& command)
{
    // An index past the end is clamped, so the command is appended; RemoveCommand and SetCommand
    // ignore such an index instead.
    commands_.insert(commands_.begin() + Min(index, static_cast<unsigned>(commands_.size())), command);
}

void RenderPath::RemoveCommand(unsigned index)
{
    if (index < commands_.size())
        commands_.erase(commands_.begin() + index);
}

void RenderPath::SetCommand(unsigned index, const RenderPathCommand& command)
{
    if (index < commands_.size())
        commands_[index] = command;
}

void RenderPath::SetShaderParameter(const String& name, const Variant& value)
{
    StringHash hash(name);
    for (RenderPathCommand& command : commands_)
    {
        auto it = command.shaderParameters_.find(hash);
        // Commands lacking the parameter are skipped rather than given it. The map entry holds a
        // name and value pair, hence second.second.
        if (it != command.shaderParameters_.end())
            it->second.second = value;
    }
}

const Variant& RenderPath::GetShaderParameter(const String& name) const
{
    StringHash hash(name);
    for (const RenderPathCommand& command : commands_)
    {
        auto it = command.shaderParameters_.find(hash);
        if (it != command.shaderParameters_.end())
            return it->second.second;
    }
    return Variant::EMPTY;
}

const RenderTargetInfo* RenderPath::GetRenderTarget(const String& name) const
{
    // The pointer returned leads into renderTargets_, so adding or removing targets can make it
    // dangle.
    for (const RenderTargetInfo& target : renderTargets_)
    {
        if (target.name_.Compare(name, false) == 0)
            return &target;
    }
    return nullptr;
}

}
