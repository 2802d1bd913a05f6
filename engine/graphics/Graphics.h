#pragma once

#include "engine/core/Object.h"
#include "engine/graphics/GraphicsDefs.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix3.h"
#include "engine/math/Matrix3x4.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <array>
#include <map>
#include <unordered_map>
#include <vector>

struct SDL_Window;

namespace Urho3D
{

class GPUObject;
class Image;
class IndexBuffer;
class RenderSurface;
class Shader;
class ShaderProgram;
class ShaderVariation;
class Texture;
class Texture2D;
class VertexBuffer;

/// The window and its OpenGL 3.3 core context, and the render state. Exists only when the engine is
/// not headless.
class Graphics : public Object
{
    URHO3D_OBJECT(Graphics, Object);

public:
    explicit Graphics(Context* context);
    ~Graphics() override;

    /// Opens the window or changes its mode; 0 width or height means 1024x768. False (logged) when no
    /// OpenGL 3.3 core context can be made.
    bool SetMode(int width, int height, bool fullscreen, bool borderless, bool resizable, bool vsync,
        int multiSample);
    /// Same mode at another size.
    bool SetMode(int width, int height);
    void SetWindowTitle(const String& title);
    void SetWindowPosition(const IntVector2& position);
    void Close();

    bool IsInitialized() const { return window_ != nullptr; }
    SDL_Window* GetWindow() const { return window_; }
    const String& GetWindowTitle() const { return windowTitle_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    IntVector2 GetSize() const { return IntVector2(width_, height_); }
    int GetMultiSample() const { return multiSample_; }
    bool GetFullscreen() const { return fullscreen_; }
    bool GetBorderless() const { return borderless_; }
    bool GetResizable() const { return resizable_; }
    bool GetVSync() const { return vsync_; }
    /// Picks up a size change of a resizable window (the input subsystem calls it on window events).
    void OnWindowResized();

    /// Starts a frame: resets the render targets and viewport. False when there is no window.
    bool BeginFrame();
    /// Shows the frame.
    void EndFrame();
    void Clear(unsigned flags, const Color& color = Color(0.0f, 0.0f, 0.0f, 0.0f), float depth = 1.0f,
        unsigned stencil = 0);
    /// Reads the back buffer into an RGB image, top row first.
    bool TakeScreenShot(Image& destImage);

    // Render targets. The viewport is reset to the whole target when the first target changes.
    void SetRenderTarget(unsigned index, RenderSurface* renderTarget);
    void SetRenderTarget(unsigned index, Texture2D* texture);
    void SetDepthStencil(RenderSurface* depthStencil);
    void SetDepthStencil(Texture2D* texture);
    void ResetRenderTarget(unsigned index);
    void ResetDepthStencil();
    void ResetRenderTargets();
    RenderSurface* GetRenderTarget(unsigned index) const;
    RenderSurface* GetDepthStencil() const { return depthStencil_; }
    /// Size of the first render target, or of the window when rendering to it.
    IntVector2 GetRenderTargetDimensions() const;
    void SetViewport(const IntRect& rect);
    const IntRect& GetViewport() const { return viewport_; }

    // Render state.
    void SetBlendMode(BlendMode mode, bool alphaToCoverage = false);
    void SetColorWrite(bool enable);
    void SetCullMode(CullMode mode);
    void SetDepthBias(float constantBias, float slopeScaledBias);
    void SetDepthTest(CompareMode mode);
    void SetDepthWrite(bool enable);
    void SetFillMode(FillMode mode);
    void SetLineAntiAlias(bool enable);
    /// The rectangle is in pixels of the current render target, top-left origin.
    void SetScissorTest(bool enable, const IntRect& rect = IntRect::ZERO);
    /// Scissor from normalised device coordinates (-1..1).
    void SetScissorTest(bool enable, const Rect& rect, bool borderInclusive = true);
    void SetClipPlane(bool enable, const Vector4& clipPlane = Vector4::ZERO);
    void SetStencilTest(bool enable, CompareMode mode = CMP_ALWAYS, StencilOp pass = OP_KEEP,
        StencilOp fail = OP_KEEP, StencilOp zFail = OP_KEEP, unsigned stencilRef = 0,
        unsigned compareMask = 0xffffffffu, unsigned writeMask = 0xffffffffu);
    BlendMode GetBlendMode() const { return blendMode_; }
    bool GetAlphaToCoverage() const { return alphaToCoverage_; }
    bool GetColorWrite() const { return colorWrite_; }
    CullMode GetCullMode() const { return cullMode_; }
    CompareMode GetDepthTest() const { return depthTestMode_; }
    bool GetDepthWrite() const { return depthWrite_; }
    FillMode GetFillMode() const { return fillMode_; }
    bool GetScissorTest() const { return scissorTest_; }
    bool GetStencilTest() const { return stencilTest_; }

    // Shaders.
    /// The variation of "Shaders/GLSL/<name>.glsl" for the stage and the blank-separated defines
    /// ("NAME" or "NAME=VALUE"); null (logged) when the file is missing. Compiled on first use.
    ShaderVariation* GetShader(ShaderType type, const String& name, const String& defines = String::EMPTY) const;
    /// Links (once per pair) and binds the program. Either null unbinds. A variation that failed to
    /// compile, or a pair that fails to link, leaves no program bound.
    void SetShaders(ShaderVariation* vs, ShaderVariation* ps);
    ShaderVariation* GetVertexShader() const { return vertexShader_; }
    ShaderVariation* GetPixelShader() const { return pixelShader_; }
    ShaderProgram* GetShaderProgram() const { return shaderProgram_; }
    /// Whether the bound program has the uniform "c" + name.
    bool HasShaderParameter(StringHash param) const;
    /// Whether the bound program samples the unit.
    bool HasTextureUnit(TextureUnit unit) const;

    // Shader parameters persist: a value set once is uploaded to every program that has the uniform
    // when that program is bound, until it is set again. The uniform is "c" + name.
    // Matrices reach GLSL as the same matrix (row-major data uploaded with transpose), so shaders
    // multiply matrix * column vector: "cViewProj * vec4(worldPos, 1.0)". A Matrix3x4 fits a mat4x3
    // uniform (4 columns, 3 rows: "cModel * vec4(iPos, 1.0)" is the vec3 world position) or a mat4
    // (bottom row 0 0 0 1). A value with fewer components than the uniform is padded with zeros;
    // extra components are dropped.
    void SetShaderParameter(StringHash param, const float* data, unsigned count);
    void SetShaderParameter(StringHash param, float value);
    void SetShaderParameter(StringHash param, int value);
    void SetShaderParameter(StringHash param, bool value);
    void SetShaderParameter(StringHash param, const Color& color);
    void SetShaderParameter(StringHash param, const Vector2& vector);
    void SetShaderParameter(StringHash param, const Vector3& vector);
    void SetShaderParameter(StringHash param, const Vector4& vector);
    void SetShaderParameter(StringHash param, const Matrix3& matrix);
    void SetShaderParameter(StringHash param, const Matrix3x4& matrix);
    void SetShaderParameter(StringHash param, const Matrix4& matrix);
    /// Takes int, bool, float, vectors, colour, quaternion (as Vector4) and matrices; others ignored.
    void SetShaderParameter(StringHash param, const Variant& value);
    /// Arrays of 3x4 matrices (skinning, light matrices of several splits) in their packed form.
    void SetShaderParameterMatrix3x4Array(StringHash param, const Matrix3x4* matrices, unsigned count);
    /// True when the group was last set from another source; records the new source.
    bool NeedParameterUpdate(ShaderParameterGroup group, const void* source);
    /// Forgets all sources, so every group is set again.
    void ClearParameterSources();
    void ClearParameterSource(ShaderParameterGroup group);

    // Textures and buffers.
    void SetTexture(unsigned index, Texture* texture);
    Texture* GetTexture(unsigned index) const;
    void SetVertexBuffer(VertexBuffer* buffer);
    /// Several streams, e.g. geometry plus per-instance data.
    bool SetVertexBuffers(const std::vector<VertexBuffer*>& buffers, unsigned instanceOffset = 0);
    /// The same from an array, without building a list per draw.
    bool SetVertexBuffers(VertexBuffer* const* buffers, unsigned count, unsigned instanceOffset = 0);
    void SetIndexBuffer(IndexBuffer* buffer);
    IndexBuffer* GetIndexBuffer() const { return indexBuffer_; }

    void Draw(PrimitiveType type, unsigned vertexStart, unsigned vertexCount);
    void Draw(PrimitiveType type, unsigned indexStart, unsigned indexCount, unsigned minVertex, unsigned vertexCount);
    void Draw(PrimitiveType type, unsigned indexStart, unsigned indexCount, unsigned baseVertexIndex,
        unsigned minVertex, unsigned vertexCount);
    void DrawInstanced(PrimitiveType type, unsigned indexStart, unsigned indexCount, unsigned minVertex,
        unsigned vertexCount, unsigned instanceCount);

    // Formats: the OpenGL external formats Texture::SetSize takes.
    static unsigned GetAlphaFormat();
    static unsigned GetLuminanceFormat();
    static unsigned GetLuminanceAlphaFormat();
    static unsigned GetRGBFormat();
    static unsigned GetRGBAFormat();
    static unsigned GetRGBA16Format();
    static unsigned GetRGBAFloat16Format();
    static unsigned GetRGBAFloat32Format();
    static unsigned GetRG16Format();
    static unsigned GetRGFloat16Format();
    static unsigned GetRGFloat32Format();
    static unsigned GetFloat16Format();
    static unsigned GetFloat32Format();
    static unsigned GetLinearDepthFormat();
    static unsigned GetDepthStencilFormat();
    static unsigned GetReadableDepthFormat();
    /// Depth texture format for shadow maps (hardware comparison).
    unsigned GetShadowMapFormat() const;
    unsigned GetHiresShadowMapFormat() const;
    bool GetHardwareShadowSupport() const { return true; }
    bool GetInstancingSupport() const { return true; }
    bool GetSRGBSupport() const { return true; }
    bool GetSRGBWriteSupport() const { return true; }
    /// Half-pixel offset for texture lookups: none on OpenGL.
    static const Vector2& GetPixelUVOffset();
    static unsigned GetMaxBones() { return 128; }
    /// What FILTER_DEFAULT means for textures (trilinear unless changed).
    void SetDefaultTextureFilterMode(TextureFilterMode mode);
    TextureFilterMode GetDefaultTextureFilterMode() const { return defaultTextureFilterMode_; }
    void SetDefaultTextureAnisotropy(unsigned level);
    unsigned GetDefaultTextureAnisotropy() const { return defaultTextureAnisotropy_; }

    /// Texture unit by its name in material and render path files ("diffuse", "normal", "specular",
    /// "emissive", "environment", "shadowmap", "depth", ... or a number); MAX_TEXTURE_UNITS for none.
    static TextureUnit GetTextureUnit(const String& name);
    /// The canonical name of a unit ("diffuse", ...), empty for none.
    static const String& GetTextureUnitName(TextureUnit unit);

    // Statistics of the current frame.
    unsigned GetNumPrimitives() const { return numPrimitives_; }
    unsigned GetNumBatches() const { return numBatches_; }
    /// Frames begun since the window opened.
    unsigned GetFrameNumber() const { return frameNumber_; }

    // Bookkeeping for GPU objects and caches (used by the resource classes).
    void AddGPUObject(GPUObject* object);
    void RemoveGPUObject(GPUObject* object);
    /// Drops programs that use the variation (it is being released or recompiled).
    void CleanupShaderPrograms(ShaderVariation* variation);
    /// Drops framebuffers that use the surface (it is being released).
    void CleanupRenderSurface(RenderSurface* surface);
    /// Binds a texture on a spare unit for uploading, leaving the draw bindings alone.
    void SetTextureForUpdate(Texture* texture);
    /// Forgets a texture that is being destroyed wherever it is bound or attached.
    void CleanupTexture(Texture* texture);
    /// Built-in depth renderbuffer of a size, used when a colour texture is rendered to without one.
    RenderSurface* GetDepthRenderBuffer(int width, int height);

private:
    /// Switches the depth test off while it would always pass and write nothing.
    void ApplyDepthTestEnable();

    struct ParameterValue
    {
        /// Values of up to a 4x4 matrix live inline; longer arrays in data_.
        float inline_[16]{};
        std::vector<float> data_;
        unsigned count_{};
        const float* Data() const { return count_ <= 16 ? inline_ : data_.data(); }
        /// Integers (samplers, bools, ints) are sent as integers.
        bool integer_{};
        /// Packed 3x4 matrices: expanded when the uniform is a mat4.
        bool matrix3x4_{};
        unsigned version_{};
    };

    void StoreParameter(StringHash param, const float* data, unsigned count, bool integer, bool matrix3x4);
    void UploadParameter(StringHash param, ParameterValue& value);
    void PrepareDraw();
    void ResetCachedState();
    void ApplyFramebuffer();
    void ApplyVertexAttributes();
    void ApplyTextures();
    void DestroyFramebuffers();

    SDL_Window* window_{};
    void* glContext_{};
    String windowTitle_{"Tollarvik"};
    int width_{};
    int height_{};
    int multiSample_{1};
    bool fullscreen_{};
    bool borderless_{};
    bool resizable_{};
    bool vsync_{};

    std::vector<GPUObject*> gpuObjects_;
    unsigned vao_{};
    unsigned frameNumber_{};
    unsigned numPrimitives_{};
    unsigned numBatches_{};

    RenderSurface* renderTargets_[MAX_RENDERTARGETS]{};
    RenderSurface* depthStencil_{};
    bool framebufferDirty_{true};
    std::map<std::array<const void*, 5>, unsigned> framebuffers_;
    std::map<std::pair<int, int>, SharedPtr<Texture2D>> depthRenderBuffers_;
    IntRect viewport_;

    BlendMode blendMode_{BLEND_REPLACE};
    bool alphaToCoverage_{};
    bool colorWrite_{true};
    CullMode cullMode_{CULL_NONE};
    float constantDepthBias_{};
    float slopeScaledDepthBias_{};
    CompareMode depthTestMode_{CMP_LESSEQUAL};
    bool depthWrite_{true};
    bool depthTestEnabled_{true};
    FillMode fillMode_{FILL_SOLID};
    bool lineAntiAlias_{};
    bool scissorTest_{};
    IntRect scissorRect_;
    bool stencilTest_{};
    bool clipPlane_{};
    unsigned stencilWriteMask_{0xffffffffu};
    bool ownsVideoSubsystem_{};

    TextureFilterMode defaultTextureFilterMode_{FILTER_TRILINEAR};
    unsigned defaultTextureAnisotropy_{4};
    std::map<std::pair<ShaderVariation*, ShaderVariation*>, SharedPtr<ShaderProgram>> shaderPrograms_;
    ShaderVariation* vertexShader_{};
    ShaderVariation* pixelShader_{};
    ShaderProgram* shaderProgram_{};
    std::unordered_map<StringHash, ParameterValue> parameters_;
    unsigned parameterVersion_{};
    const void* parameterSources_[MAX_SHADER_PARAMETER_GROUPS]{};

    Texture* textures_[MAX_TEXTURE_UNITS]{};
    unsigned boundTextures_[MAX_TEXTURE_UNITS]{};
    unsigned boundTextureTargets_[MAX_TEXTURE_UNITS]{};
    unsigned activeTextureUnit_{};
    bool texturesDirty_{true};

    std::vector<VertexBuffer*> vertexBuffers_;
    unsigned instanceOffset_{};
    IndexBuffer* indexBuffer_{};
    bool vertexAttributesDirty_{true};
    unsigned enabledAttributes_{};
};

}
