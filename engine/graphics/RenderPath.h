#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Variant.h"
#include "engine/graphics/GraphicsDefs.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

#include <unordered_map>
#include <vector>

namespace Urho3D
{

class XMLElement;
class XMLFile;

enum RenderCommandType
{
    CMD_NONE = 0,
    CMD_CLEAR,
    CMD_SCENEPASS,
    CMD_QUAD,
    CMD_FORWARDLIGHTS,
    CMD_LIGHTVOLUMES,
    CMD_RENDERUI,
    CMD_SENDEVENT
};

enum RenderCommandSortMode
{
    SORT_FRONTTOBACK = 0,
    SORT_BACKTOFRONT
};

enum RenderTargetSizeMode
{
    SIZE_ABSOLUTE = 0,
    SIZE_VIEWPORTDIVISOR,
    SIZE_VIEWPORTMULTIPLIER
};

/// A texture the render path draws into, by name; "viewport" is the view's own colour buffer.
struct RenderTargetInfo
{
    void Load(const XMLElement& element);

    String name_;
    String tag_;
    /// Format name as written ("rgb", "rgba", "rgba16f", "r32f", "lineardepth", "readabledepth", "d24s8").
    String format_{"rgb"};
    Vector2 size_;
    RenderTargetSizeMode sizeMode_{SIZE_ABSOLUTE};
    bool enabled_{true};
    bool cubemap_{};
    bool filtered_{};
    bool sRGB_{};
    bool persistent_{};
};

struct RenderPathCommand
{
    void Load(const XMLElement& element);
    void SetTextureName(TextureUnit unit, const String& name);
    void SetShaderParameter(const String& name, const Variant& value);
    void RemoveShaderParameter(const String& name);
    void SetOutput(unsigned index, const String& name);
    const String& GetTextureName(TextureUnit unit) const;
    /// Variant::EMPTY when the command has no such parameter.
    const Variant& GetShaderParameter(const String& name) const;
    unsigned GetNumOutputs() const { return static_cast<unsigned>(outputs_.size()); }
    const String& GetOutputName(unsigned index) const;
    /// Whether a texture unit reads the "viewport" buffer.
    bool ReadsViewport() const;

    String tag_;
    RenderCommandType type_{CMD_NONE};
    RenderCommandSortMode sortMode_{SORT_FRONTTOBACK};
    String pass_;
    String metadata_;
    String vertexShaderName_;
    String pixelShaderName_;
    String vertexShaderDefines_;
    String pixelShaderDefines_;
    String textureNames_[MAX_TEXTURE_UNITS];
    /// Keyed by hash; the name is kept for lookups by name.
    std::unordered_map<StringHash, std::pair<String, Variant>> shaderParameters_;
    std::vector<String> outputs_{String("viewport")};
    String depthStencilName_;
    String eventName_;
    unsigned clearFlags_{};
    Color clearColor_{0.0f, 0.0f, 0.0f, 0.0f};
    float clearDepth_{1.0f};
    unsigned clearStencil_{};
    BlendMode blendMode_{BLEND_REPLACE};
    bool enabled_{true};
    bool useFogColor_{};
    bool markToStencil_{};
    bool useLitBase_{true};
    bool vertexLights_{};
};

/// What a viewport renders, command by command: loaded from render path XML, extended by appending
/// post-process files, with commands and targets switched on and off by tag.
class RenderPath : public RefCounted
{
public:
    RenderPath();
    ~RenderPath() override;

    /// Replaces the contents; false when the file is missing or has no "renderpath" root.
    bool Load(XMLFile* file);
    /// Adds the file's targets and commands at the end.
    bool Append(XMLFile* file);
    /// An independent copy.
    SharedPtr<RenderPath> Clone() const;

    /// Enables or disables every target and command with the tag (compared without case).
    void SetEnabled(const String& tag, bool active);
    /// Whether something with the tag is enabled.
    bool IsEnabled(const String& tag) const;
    /// Whether something has the tag.
    bool IsAdded(const String& tag) const;
    void ToggleEnabled(const String& tag);
    /// Removes everything with the tag.
    void RemoveRenderTargets(const String& tag);
    void RemoveCommands(const String& tag);

    void AddRenderTarget(const RenderTargetInfo& info);
    void AddCommand(const RenderPathCommand& command);
    void InsertCommand(unsigned index, const RenderPathCommand& command);
    void RemoveCommand(unsigned index);
    void SetCommand(unsigned index, const RenderPathCommand& command);

    /// Sets the parameter in every command that has it.
    void SetShaderParameter(const String& name, const Variant& value);
    /// The value in the first command that has it; Variant::EMPTY when none has.
    const Variant& GetShaderParameter(const String& name) const;

    unsigned GetNumRenderTargets() const { return static_cast<unsigned>(renderTargets_.size()); }
    unsigned GetNumCommands() const { return static_cast<unsigned>(commands_.size()); }
    RenderPathCommand* GetCommand(unsigned index) { return index < commands_.size() ? &commands_[index] : nullptr; }
    const RenderTargetInfo* GetRenderTarget(const String& name) const;

    std::vector<RenderTargetInfo> renderTargets_;
    std::vector<RenderPathCommand> commands_;
};

}
