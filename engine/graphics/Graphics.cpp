/*
 * Owns the window and its OpenGL 3.3 core context and turns engine drawing calls into GL calls.
 * Setters for blend, depth, cull and similar state compare with a cached copy and call GL at once;
 * render targets, textures and vertex buffers are recorded and reach GL in PrepareDraw, just
 * before a draw call. Shader parameters sit in one table shared by all programs, where version
 * numbers show which uniforms are stale. SetMode must succeed before anything is drawn. GPU
 * objects are listed by raw pointer so that Close can release them while the context exists.
 */
#include "engine/graphics/Graphics.h"

#include "engine/graphics/GraphicsEvents.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/RenderSurface.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/ShaderProgram.h"
#include "engine/graphics/ShaderVariation.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

// Ask hybrid-GPU laptop drivers for the discrete GPU; part of the engine so every program gets it.
extern "C" {
// C linkage keeps the symbol names unmangled and default visibility exports them even from a build
// that hides symbols; a driver looking for these names in the binary finds them in that form.
__attribute__((visibility("default"))) unsigned long NvOptimusEnablement = 1;
__attribute__((visibility("default"))) int AmdPowerXpressRequestHighPerformance = 1;
}

namespace Urho3D
{

namespace
{

// Textures are uploaded on a unit no draw uses, so uploads never disturb the draw bindings.
const unsigned UPLOAD_TEXTURE_UNIT = MAX_TEXTURE_UNITS;

// Indexed directly by CompareMode, so the order must follow that enum. The same holds for the two
// tables below with StencilOp and PrimitiveType: a value inserted in an enum needs its entry at
// the same place here.
const GLenum glCompareFuncs[] = {GL_ALWAYS, GL_EQUAL, GL_NOTEQUAL, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL};
const GLenum glStencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum glPrimitiveTypes[] = {GL_TRIANGLES, GL_LINES, GL_POINTS, GL_TRIANGLE_STRIP, GL_LINE_STRIP, GL_TRIANGLE_FAN};

// Converts a count of vertices or indices to whole primitives for the frame statistics. Leftovers
// are dropped: 7 indices of a triangle list give 2, while a strip of 5 gives 3 because after the
// first two each index adds a triangle. Strips and fans too short for one primitive give 0 instead
// of wrapping around below zero.
unsigned PrimitiveCount(PrimitiveType type, unsigned count)
{
    switch (type)
    {
    case TRIANGLE_LIST: return count / 3;
    case LINE_LIST: return count / 2;
    case POINT_LIST: return count;
    case TRIANGLE_STRIP:
    case TRIANGLE_FAN: return count > 2 ? count - 2 : 0;
    case LINE_STRIP: return count > 1 ? count - 1 : 0;
    }
    return 0;
}

// One accepted spelling of a texture unit; several spellings may lead to the same unit.
struct TextureUnitName
{
    const char* name_;
    TextureUnit unit_;
};

// Searched from the top by GetTextureUnit with a lowercased name, so entries must be in lower case
// to be found. Aliases are plain extra rows: "depth" and "depthbuffer" both give TU_DEPTHBUFFER.
const TextureUnitName textureUnitNames[] = {
    {"diffuse", TU_DIFFUSE},
    {"albedobuffer", TU_ALBEDOBUFFER},
    {"normal", TU_NORMAL},
    {"normalbuffer", TU_NORMALBUFFER},
    {"specular", TU_SPECULAR},
    {"emissive", TU_EMISSIVE},
    {"environment", TU_ENVIRONMENT},
    {"volume", TU_VOLUMEMAP},
    {"custom1", TU_CUSTOM1},
    {"custom2", TU_CUSTOM2},
    {"shadowmap", TU_SHADOWMAP},
    {"lightramp", TU_LIGHTRAMP},
    {"lightshape", TU_LIGHTSHAPE},
    {"faceselect", TU_FACESELECT},
    {"indirection", TU_INDIRECTION},
    {"depth", TU_DEPTHBUFFER},
    {"depthbuffer", TU_DEPTHBUFFER},
    {"light", TU_LIGHTBUFFER},
    {"lightbuffer", TU_LIGHTBUFFER},
    {"zone", TU_ZONE},
};

}

Graphics::Graphics(Context* context) : Object(context)
{
    // SDL 2 turns the screen saver off by default once video starts. The hint is read when the
    // video subsystem initialises, so it is set here, before SetMode can do that.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

Graphics::~Graphics()
{
    Close();
}

// Changes the size alone and keeps the other settings, which before the first window are the
// members' initial values.
bool Graphics::SetMode(int width, int height)
{
    return SetMode(width, height, fullscreen_, borderless_, resizable_, vsync_, multiSample_);
}

// Creates the window and context on the first call; later calls adjust the existing window and
// keep the context, so GPU objects survive a mode change. Returns false when video, the window or
// a sufficient GL version can not be had. On success the new-window path ends by sending
// E_SCREENMODE.
bool Graphics::SetMode(int width, int height, bool fullscreen, bool borderless, bool resizable, bool vsync,
    int multiSample)
{
    // One bad dimension replaces both: a request for 1920 by 0 opens 1024 by 768, not 1920 by 768.
    if (width <= 0 || height <= 0)
    {
        width = 1024;
        height = 768;
    }
    multiSample = std::clamp(multiSample, 1, 16);

    if (window_)
    {
        // Same context, new size or mode. Multisampling is a property of the context's framebuffer
        // and stays as it was created.
        if (fullscreen != fullscreen_)
            SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
        SDL_SetWindowBordered(window_, borderless ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowResizable(window_, resizable ? SDL_TRUE : SDL_FALSE);
        if (!fullscreen)
            SDL_SetWindowSize(window_, width, height);
        SDL_GL_SetSwapInterval(vsync ? 1 : 0);
        fullscreen_ = fullscreen;
        borderless_ = borderless;
        resizable_ = resizable;
        vsync_ = vsync;
        // Picks up the size the window really got, which can differ from the one asked for, and
        // sends the mode event if the drawable size changed.
        OnWindowResized();
        return true;
    }

    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        URHO3D_LOGERROR("Could not initialise SDL video: " + String(SDL_GetError()));
        return false;
    }
    ownsVideoSubsystem_ = true;

    unsigned flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    if (borderless)
        flags |= SDL_WINDOW_BORDERLESS;
    if (resizable)
        flags |= SDL_WINDOW_RESIZABLE;

    // The loop runs until a window with a working context exists. A window whose context failed is
    // destroyed again, since the sample count is part of the window's pixel format and can not be
    // changed afterwards.
    for (int attempt = 0; attempt < 2 && !window_; ++attempt)
    {
        // The second attempt drops multisampling, which some drivers cannot do.
        const int samples = attempt == 0 ? multiSample : 1;
        // Without multisampling the second attempt would repeat the first one exactly.
        if (attempt == 1 && multiSample == 1)
            break;
        // Attributes persist inside SDL between calls, so they are reset before being filled in;
        // they must be complete before the window is created, because SDL chooses the pixel format
        // from them.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);

        window_ = SDL_CreateWindow(windowTitle_.CString(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
            height, flags);
        if (!window_)
            continue;
        glContext_ = SDL_GL_CreateContext(window_);
        if (!glContext_)
        {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            continue;
        }
        // Keeps the count that worked, so after a fallback the member holds 1 and not the
        // requested number.
        multiSample_ = samples;
    }
    if (!window_)
    {
        URHO3D_LOGERROR("Could not create a window with an OpenGL 3.3 core context: " + String(SDL_GetError()));
        return false;
    }
    SDL_GL_MakeCurrent(window_, glContext_);
    // The version query needs a current context, hence its place after SDL_GL_MakeCurrent. epoxy
    // reports 3.3 as 33. On failure Close takes down the window and context that were just made.
    if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl())
    {
        URHO3D_LOGERROR("OpenGL 3.3 is needed, the driver gives " + String(epoxy_gl_version() / 10) + "." +
            String(epoxy_gl_version() % 10));
        Close();
        return false;
    }

    fullscreen_ = fullscreen;
    borderless_ = borderless;
    resizable_ = resizable;
    vsync_ = vsync;
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);

    // The core profile refuses attribute setup and draws without a bound vertex array object. One
    // is bound for the life of the context, and ApplyVertexAttributes rewrites its contents as
    // buffers change.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    // Rows read back are packed without padding. With the GL default of 4, an RGB row 101 pixels
    // wide would take 304 bytes instead of the 303 that a tightly packed image has.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // Must come before the state setters are used on the new context: they skip calls whose value
    // equals the cache, which could still describe a context that is gone.
    ResetCachedState();

    // The drawable size is in pixels and can be larger than the window size on high-density
    // displays. Viewports, screenshots and the mode event all use these pixel values.
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    width_ = drawableWidth;
    height_ = drawableHeight;
    viewport_ = IntRect(0, 0, width_, height_);
    glViewport(0, 0, width_, height_);

    URHO3D_LOGINFO("Set screen mode " + String(width_) + "x" + String(height_) + (fullscreen_ ? " fullscreen" : " windowed") +
        ", OpenGL " + String(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " on " +
        String(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));

    VariantMap& eventData = GetEventDataMap();
    eventData[ScreenMode::P_WIDTH] = width_;
    eventData[ScreenMode::P_HEIGHT] = height_;
    eventData[ScreenMode::P_FULLSCREEN] = fullscreen_;
    eventData[ScreenMode::P_BORDERLESS] = borderless_;
    eventData[ScreenMode::P_RESIZABLE] = resizable_;
    SendEvent(E_SCREENMODE, eventData);
    return true;
}

// The title is stored even without a window; SetMode passes the stored one to SDL when it creates
// the window.
void Graphics::SetWindowTitle(const String& title)
{
    windowTitle_ = title;
    if (window_)
        SDL_SetWindowTitle(window_, title.CString());
}

void Graphics::SetWindowPosition(const IntVector2& position)
{
    if (window_)
        SDL_SetWindowPosition(window_, position.x_, position.y_);
}

// Takes down the GL side and the window, then forgets bound state. May be called repeatedly or
// without a window: the first block is skipped and the rest just clears members. SetMode can open
// a new window afterwards.
void Graphics::Close()
{
    if (window_)
    {
        // Deleting GL names works on the current context, so ours is made current first.
        SDL_GL_MakeCurrent(window_, glContext_);
        // Everything on the GPU goes while the context still exists; the CPU sides stay.
        shaderPrograms_.clear();
        // The program map held the owning references, so this raw pointer would dangle after the
        // clear above.
        shaderProgram_ = nullptr;
        vertexShader_ = nullptr;
        pixelShader_ = nullptr;
        depthRenderBuffers_.clear();
        // A copy is walked so that the loop stays valid even if the registered list changes during
        // a Release call.
        std::vector<GPUObject*> objects = gpuObjects_;
        for (GPUObject* object : objects)
            object->Release();
        DestroyFramebuffers();
        if (vao_)
            glDeleteVertexArrays(1, &vao_);
        vao_ = 0;
        if (glContext_)
            SDL_GL_DeleteContext(glContext_);
        glContext_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (ownsVideoSubsystem_)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ownsVideoSubsystem_ = false;
    }
    for (RenderSurface*& target : renderTargets_)
        target = nullptr;
    depthStencil_ = nullptr;
    for (unsigned i = 0; i < MAX_TEXTURE_UNITS; ++i)
        textures_[i] = nullptr;
    vertexBuffers_.clear();
    indexBuffer_ = nullptr;
}

// Compares the drawable size with the stored one and does nothing if they match, which makes it
// cheap enough for BeginFrame to call every frame. The size members are updated before the event
// goes out, so handlers already read the new values.
void Graphics::OnWindowResized()
{
    if (!window_)
        return;
    int newWidth = 0;
    int newHeight = 0;
    SDL_GL_GetDrawableSize(window_, &newWidth, &newHeight);
    if (newWidth == width_ && newHeight == height_)
        return;
    width_ = newWidth;
    height_ = newHeight;
    // While a texture target or a depth surface is set, the viewport belongs to that surface and
    // must not take the window's size. ResetRenderTargets restores the window viewport later.
    if (!renderTargets_[0] && !depthStencil_)
        SetViewport(IntRect(0, 0, width_, height_));

    VariantMap& eventData = GetEventDataMap();
    eventData[ScreenMode::P_WIDTH] = width_;
    eventData[ScreenMode::P_HEIGHT] = height_;
    eventData[ScreenMode::P_FULLSCREEN] = fullscreen_;
    eventData[ScreenMode::P_BORDERLESS] = borderless_;
    eventData[ScreenMode::P_RESIZABLE] = resizable_;
    SendEvent(E_SCREENMODE, eventData);
}

// Returns false without a window, in which case no event is sent and the frame number does not
// advance. Otherwise rendering starts on the back buffer with the counters at zero.
bool Graphics::BeginFrame()
{
    if (!window_)
        return false;
    OnWindowResized();
    // State left by the previous frame is undone here: targets go back to the window, and write
    // masks and scissor are opened, so they can not restrict what the new frame draws.
    ResetRenderTargets();
    SetColorWrite(true);
    SetDepthWrite(true);
    SetScissorTest(false);
    numPrimitives_ = 0;
    numBatches_ = 0;
    ++frameNumber_;
    SendEvent(E_BEGINRENDERING);
    return true;
}

// The event comes before the swap, so whatever its handlers draw still lands in this frame.
void Graphics::EndFrame()
{
    if (!window_)
        return;
    SendEvent(E_ENDRENDERING);
    SDL_GL_SwapWindow(window_);
}

// Clears the chosen buffers of the current target inside the viewport. glClear obeys the scissor
// and the write masks, so these are opened for the call and then put back from the cached members;
// the cache itself is never changed here, which keeps later setters correct.
void Graphics::Clear(unsigned flags, const Color& color, float depth, unsigned stencil)
{
    if (!window_)
        return;
    // Rendering targets are applied lazily, so without this the clear would hit the framebuffer of
    // the previous draw.
    ApplyFramebuffer();
    const IntVector2 size = GetRenderTargetDimensions();
    const bool partial = viewport_.left_ != 0 || viewport_.top_ != 0 || viewport_.right_ != size.x_ ||
        viewport_.bottom_ != size.y_;
    // Only the viewport is cleared, like drawing only reaches the viewport.
    if (partial)
    {
        glEnable(GL_SCISSOR_TEST);
        // Rectangles in this class count rows from the top, GL counts from the bottom. On a 600
        // pixel high target a viewport with top 100 and bottom 200 starts at GL row 600 - 200 =
        // 400.
        glScissor(viewport_.left_, size.y_ - viewport_.bottom_, viewport_.Width(), viewport_.Height());
    }
    else if (scissorTest_)
        glDisable(GL_SCISSOR_TEST);

    GLbitfield mask = 0;
    if (flags & CLEAR_COLOR)
    {
        mask |= GL_COLOR_BUFFER_BIT;
        if (!colorWrite_)
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(color.r_, color.g_, color.b_, color.a_);
    }
    if (flags & CLEAR_DEPTH)
    {
        mask |= GL_DEPTH_BUFFER_BIT;
        if (!depthWrite_)
            glDepthMask(GL_TRUE);
        glClearDepth(depth);
    }
    if (flags & CLEAR_STENCIL)
    {
        mask |= GL_STENCIL_BUFFER_BIT;
        // No cached comparison is needed: the mask is opened fully for the clear and
        // stencilWriteMask_ is written back afterwards in any case.
        glStencilMask(0xffffffffu);
        glClearStencil(static_cast<GLint>(stencil));
    }
    glClear(mask);

    if ((flags & CLEAR_COLOR) && !colorWrite_)
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    if ((flags & CLEAR_DEPTH) && !depthWrite_)
        glDepthMask(GL_FALSE);
    if (flags & CLEAR_STENCIL)
        glStencilMask(stencilWriteMask_);
    // The partial clear may have replaced the scissor rectangle, so an active scissor gets both
    // its enable and its rectangle back.
    if (scissorTest_)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(scissorRect_.left_, size.y_ - scissorRect_.bottom_, scissorRect_.Width(), scissorRect_.Height());
    }
    else if (partial)
        glDisable(GL_SCISSOR_TEST);
}

// Reads the back buffer of the window, whatever render target is set, into a three-component image
// of the drawable size. The back buffer's contents are undefined after a swap, so call it before
// EndFrame swaps.
bool Graphics::TakeScreenShot(Image& destImage)
{
    if (!window_ || width_ <= 0 || height_ <= 0)
        return false;
    if (!destImage.SetSize(width_, height_, 3))
        return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, destImage.GetData());
    // OpenGL reads bottom-up; images are stored top row first.
    destImage.FlipVertical();
    // The read binding was changed behind the cache; the flag makes the next draw or clear bind
    // the wanted framebuffer again.
    framebufferDirty_ = true;
    return true;
}

// Records a colour target; the GL framebuffer follows in ApplyFramebuffer. Setting the target that
// is already there returns at once and so leaves a custom viewport alone. Changing index 0 resets
// the viewport to the full new target, so set a partial viewport after the target.
void Graphics::SetRenderTarget(unsigned index, RenderSurface* renderTarget)
{
    if (index >= MAX_RENDERTARGETS || renderTargets_[index] == renderTarget)
        return;
    // The surface being left was probably drawn into, so the smaller mip levels of its texture no
    // longer match level 0. Marking them dirty lets ApplyTextures rebuild them when the texture is
    // next bound for a draw.
    if (RenderSurface* old = renderTargets_[index])
    {
        if (Texture* parent = old->GetParentTexture(); parent && parent->GetLevels() > 1)
            parent->SetLevelsDirty();
    }
    renderTargets_[index] = renderTarget;
    framebufferDirty_ = true;
    // A texture can not be sampled while it is drawn into.
    if (renderTarget)
    {
        Texture* parent = renderTarget->GetParentTexture();
        for (unsigned i = 0; i < MAX_TEXTURE_UNITS; ++i)
        {
            if (textures_[i] == parent)
                SetTexture(i, nullptr);
        }
    }
    if (index == 0)
    {
        const IntVector2 size = GetRenderTargetDimensions();
        SetViewport(IntRect(0, 0, size.x_, size.y_));
    }
}

void Graphics::SetRenderTarget(unsigned index, Texture2D* texture)
{
    SetRenderTarget(index, texture ? texture->GetRenderSurface() : nullptr);
}

// The depth surface decides the viewport just when there is no colour target 0, as in a depth-only
// pass; with a colour target the viewport stays as it is.
void Graphics::SetDepthStencil(RenderSurface* depthStencil)
{
    if (depthStencil_ == depthStencil)
        return;
    depthStencil_ = depthStencil;
    framebufferDirty_ = true;
    if (depthStencil)
    {
        Texture* parent = depthStencil->GetParentTexture();
        for (unsigned i = 0; i < MAX_TEXTURE_UNITS; ++i)
        {
            if (textures_[i] == parent)
                SetTexture(i, nullptr);
        }
    }
    if (!renderTargets_[0])
    {
        const IntVector2 size = GetRenderTargetDimensions();
        SetViewport(IntRect(0, 0, size.x_, size.y_));
    }
}

void Graphics::SetDepthStencil(Texture2D* texture)
{
    SetDepthStencil(texture ? texture->GetRenderSurface() : nullptr);
}

void Graphics::ResetRenderTarget(unsigned index)
{
    // The cast picks the RenderSurface overload; a bare nullptr would fit the Texture2D one
    // equally well and not compile.
    SetRenderTarget(index, static_cast<RenderSurface*>(nullptr));
}

void Graphics::ResetDepthStencil()
{
    SetDepthStencil(static_cast<RenderSurface*>(nullptr));
}

void Graphics::ResetRenderTargets()
{
    for (unsigned i = 0; i < MAX_RENDERTARGETS; ++i)
        ResetRenderTarget(i);
    ResetDepthStencil();
    // Needed although the calls above may set the viewport: when no target was set they return
    // early, and a partial viewport on the window would remain.
    SetViewport(IntRect(0, 0, width_, height_));
}

RenderSurface* Graphics::GetRenderTarget(unsigned index) const
{
    return index < MAX_RENDERTARGETS ? renderTargets_[index] : nullptr;
}

// Colour target 0 comes first, then the depth surface, then the window. Viewport and scissor code
// relies on this size for clipping and for turning rows upside down.
IntVector2 Graphics::GetRenderTargetDimensions() const
{
    if (renderTargets_[0])
        return IntVector2(renderTargets_[0]->GetWidth(), renderTargets_[0]->GetHeight());
    if (depthStencil_)
        return IntVector2(depthStencil_->GetWidth(), depthStencil_->GetHeight());
    return IntVector2(width_, height_);
}

// Clips the rectangle to the current target and keeps it at least one pixel in each direction. On
// an 800 pixel wide target, left 900 and right 1000 become 799 and 800.
void Graphics::SetViewport(const IntRect& rect)
{
    const IntVector2 size = GetRenderTargetDimensions();
    IntRect clipped = rect;
    clipped.left_ = std::clamp(clipped.left_, 0, std::max(size.x_ - 1, 0));
    clipped.top_ = std::clamp(clipped.top_, 0, std::max(size.y_ - 1, 0));
    // std::clamp needs its lower bound not above the upper one; taking the larger of the target
    // size and left + 1 keeps that true even for a target of size zero.
    clipped.right_ = std::clamp(clipped.right_, clipped.left_ + 1, std::max(size.x_, clipped.left_ + 1));
    clipped.bottom_ = std::clamp(clipped.bottom_, clipped.top_ + 1, std::max(size.y_, clipped.top_ + 1));
    viewport_ = clipped;
    if (window_)
        glViewport(clipped.left_, size.y_ - clipped.bottom_, clipped.Width(), clipped.Height());
}

// Blend mode and alpha-to-coverage are cached apart, so changing one does not resend the other.
// Without a window the values are just stored.
void Graphics::SetBlendMode(BlendMode mode, bool alphaToCoverage)
{
    if (!window_)
    {
        blendMode_ = mode;
        alphaToCoverage_ = alphaToCoverage;
        return;
    }
    if (mode != blendMode_)
    {
        if (mode == BLEND_REPLACE)
            glDisable(GL_BLEND);
        else
        {
            glEnable(GL_BLEND);
            // The defaults amount to plain replacement, and each case overrides the factors it
            // needs. Multiply, for example, gives source times destination because the destination
            // factor stays GL_ZERO.
            GLenum src = GL_ONE;
            GLenum dest = GL_ZERO;
            GLenum op = GL_FUNC_ADD;
            switch (mode)
            {
            case BLEND_ADD: dest = GL_ONE; break;
            case BLEND_MULTIPLY: src = GL_DST_COLOR; break;
            case BLEND_ALPHA:
                src = GL_SRC_ALPHA;
                dest = GL_ONE_MINUS_SRC_ALPHA;
                break;
            case BLEND_ADDALPHA:
                src = GL_SRC_ALPHA;
                dest = GL_ONE;
                break;
            case BLEND_PREMULALPHA: dest = GL_ONE_MINUS_SRC_ALPHA; break;
            case BLEND_INVDESTALPHA:
                src = GL_ONE_MINUS_DST_ALPHA;
                dest = GL_DST_ALPHA;
                break;
            case BLEND_SUBTRACT:
                dest = GL_ONE;
                // Reverse subtract computes destination minus source, so the drawn colour darkens
                // what is already there.
                op = GL_FUNC_REVERSE_SUBTRACT;
                break;
            case BLEND_SUBTRACTALPHA:
                src = GL_SRC_ALPHA;
                dest = GL_ONE;
                op = GL_FUNC_REVERSE_SUBTRACT;
                break;
            default: break;
            }
            glBlendFunc(src, dest);
            glBlendEquation(op);
        }
        blendMode_ = mode;
    }
    if (alphaToCoverage != alphaToCoverage_)
    {
        if (alphaToCoverage)
            glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        else
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        alphaToCoverage_ = alphaToCoverage;
    }
}

void Graphics::SetColorWrite(bool enable)
{
    if (enable == colorWrite_)
        return;
    if (window_)
        glColorMask(enable, enable, enable, enable);
    colorWrite_ = enable;
}

// CULL_CCW drops counter-clockwise triangles and therefore maps to GL_FRONT; this depends on
// ResetCachedState having set glFrontFace to GL_CCW.
void Graphics::SetCullMode(CullMode mode)
{
    if (mode == cullMode_)
        return;
    if (window_)
    {
        if (mode == CULL_NONE)
            glDisable(GL_CULL_FACE);
        else
        {
            glEnable(GL_CULL_FACE);
            // Front faces are counter-clockwise on screen.
            glCullFace(mode == CULL_CCW ? GL_FRONT : GL_BACK);
        }
    }
    cullMode_ = mode;
}

void Graphics::SetDepthBias(float constantBias, float slopeScaledBias)
{
    if (constantBias == constantDepthBias_ && slopeScaledBias == slopeScaledDepthBias_)
        return;
    if (window_)
    {
        if (constantBias != 0.0f || slopeScaledBias != 0.0f)
        {
            // The constant bias is in depth range units; OpenGL counts steps of a 24-bit depth buffer.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_POLYGON_OFFSET_LINE);
            // 16777216 is 2 to the power 24. A constant bias of 0.0001 becomes about 1678 steps,
            // while the slope factor is passed on unscaled.
            glPolygonOffset(slopeScaledBias, constantBias * 16777216.0f);
        }
        else
        {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_POLYGON_OFFSET_LINE);
        }
    }
    constantDepthBias_ = constantBias;
    slopeScaledDepthBias_ = slopeScaledBias;
}

// An out-of-range mode is ignored, which also protects the table lookup. The enable switch depends
// on this mode and on depth writing, so both setters end in ApplyDepthTestEnable.
void Graphics::SetDepthTest(CompareMode mode)
{
    if (mode == depthTestMode_ || mode >= MAX_COMPAREMODES)
        return;
    if (window_)
        glDepthFunc(glCompareFuncs[mode]);
    depthTestMode_ = mode;
    ApplyDepthTestEnable();
}

void Graphics::SetDepthWrite(bool enable)
{
    if (enable == depthWrite_)
        return;
    if (window_)
        glDepthMask(enable ? GL_TRUE : GL_FALSE);
    depthWrite_ = enable;
    ApplyDepthTestEnable();
}

void Graphics::ApplyDepthTestEnable()
{
    // A test that always passes and writes nothing is no test: switched off, it lets a software
    // rasteriser skip the depth buffer, and its fast paths for plain quads apply. (Switched off, the
    // test would also stop depth writes, so it stays on while they are wanted.)
    const bool enabled = depthTestMode_ != CMP_ALWAYS || depthWrite_;
    if (enabled == depthTestEnabled_)
        return;
    if (window_)
    {
        if (enabled)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
    }
    depthTestEnabled_ = enabled;
}

void Graphics::SetFillMode(FillMode mode)
{
    if (mode == fillMode_)
        return;
    if (window_)
        glPolygonMode(GL_FRONT_AND_BACK, mode == FILL_SOLID ? GL_FILL : mode == FILL_WIREFRAME ? GL_LINE : GL_POINT);
    fillMode_ = mode;
}

void Graphics::SetLineAntiAlias(bool enable)
{
    if (enable == lineAntiAlias_)
        return;
    if (window_)
    {
        if (enable)
            glEnable(GL_LINE_SMOOTH);
        else
            glDisable(GL_LINE_SMOOTH);
    }
    lineAntiAlias_ = enable;
}

// The rectangle is in pixels with row 0 at the top and is turned around with the height of the
// current target, so set the render target first. A rectangle wholly outside is clipped to zero
// area and then nothing is drawn.
void Graphics::SetScissorTest(bool enable, const IntRect& rect)
{
    const IntVector2 size = GetRenderTargetDimensions();
    if (enable)
    {
        IntRect clipped = rect;
        clipped.left_ = std::clamp(clipped.left_, 0, size.x_);
        clipped.top_ = std::clamp(clipped.top_, 0, size.y_);
        clipped.right_ = std::clamp(clipped.right_, clipped.left_, size.x_);
        clipped.bottom_ = std::clamp(clipped.bottom_, clipped.top_, size.y_);
        // A scissor over the whole target cuts nothing.
        if (clipped.left_ == 0 && clipped.top_ == 0 && clipped.right_ == size.x_ && clipped.bottom_ == size.y_)
            enable = false;
        else
        {
            // Stored for Clear, which puts this rectangle back after using the scissor for its own
            // purpose.
            scissorRect_ = clipped;
            if (window_)
                glScissor(clipped.left_, size.y_ - clipped.bottom_, clipped.Width(), clipped.Height());
        }
    }
    if (enable != scissorTest_)
    {
        if (window_)
        {
            if (enable)
                glEnable(GL_SCISSOR_TEST);
            else
                glDisable(GL_SCISSOR_TEST);
        }
        scissorTest_ = enable;
    }
}

// Takes a rectangle in -1 to 1 screen coordinates with y up. On an 800 pixel wide target, -0.5 to
// 0.5 becomes 200 to 600. The rows flip, so rect.bottom_, the larger y, gives the top pixel row.
// The cast cuts off fractions; borderInclusive adds one pixel right and below so a partly covered
// edge stays inside.
void Graphics::SetScissorTest(bool enable, const Rect& rect, bool borderInclusive)
{
    if (!enable)
    {
        SetScissorTest(false, IntRect::ZERO);
        return;
    }
    const IntVector2 size = GetRenderTargetDimensions();
    const int expand = borderInclusive ? 1 : 0;
    const IntRect pixels(static_cast<int>((rect.left_ + 1.0f) * 0.5f * size.x_),
        static_cast<int>((-rect.bottom_ + 1.0f) * 0.5f * size.y_),
        static_cast<int>((rect.right_ + 1.0f) * 0.5f * size.x_) + expand,
        static_cast<int>((-rect.top_ + 1.0f) * 0.5f * size.y_) + expand);
    SetScissorTest(true, pixels);
}

// GL clips against the distance the vertex shader writes to gl_ClipDistance[0], so the plane
// travels as an ordinary shader parameter. It is sent on every enabling call because the plane may
// change while the switch stays on.
void Graphics::SetClipPlane(bool enable, const Vector4& clipPlane)
{
    if (enable != clipPlane_ && window_)
    {
        if (enable)
            glEnable(GL_CLIP_DISTANCE0);
        else
            glDisable(GL_CLIP_DISTANCE0);
    }
    clipPlane_ = enable;
    if (enable)
        SetShaderParameter(VSP_CLIPPLANE, clipPlane);
}

void Graphics::SetStencilTest(bool enable, CompareMode mode, StencilOp pass, StencilOp fail, StencilOp zFail,
    unsigned stencilRef, unsigned compareMask, unsigned writeMask)
{
    if (!window_)
    {
        stencilTest_ = enable;
        return;
    }
    if (enable != stencilTest_)
    {
        if (enable)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        stencilTest_ = enable;
    }
    if (enable)
    {
        // Function, operations and mask are not compared with a cache but sent on each enabling
        // call. glStencilOp takes its arguments in the order stencil fail, depth fail, pass,
        // unlike this method's parameters.
        glStencilFunc(glCompareFuncs[mode < MAX_COMPAREMODES ? mode : CMP_ALWAYS], static_cast<GLint>(stencilRef), compareMask);
        glStencilOp(glStencilOps[fail], glStencilOps[zFail], glStencilOps[pass]);
        glStencilMask(writeMask);
        // Remembered so that Clear can restore the mask after opening it.
        stencilWriteMask_ = writeMask;
    }
}

// Builds the resource path from the bare name, so "Sky" loads Shaders/GLSL/Sky.glsl, and asks that
// shader for the variation with the given defines. Gives null for an empty name, without a
// resource cache or when the shader can not be loaded.
ShaderVariation* Graphics::GetShader(ShaderType type, const String& name, const String& defines) const
{
    ResourceCache* cache = GetSubsystem<ResourceCache>();
    if (!cache || name.Empty())
        return nullptr;
    Shader* shader = cache->GetResource<Shader>("Shaders/GLSL/" + name + ".glsl");
    return shader ? shader->GetVariation(type, defines) : nullptr;
}

// Binds the program for a vertex and pixel shader pair, compiling and linking on first use. If
// either half is missing or failed, no program is bound and the draw methods return without
// drawing until a working pair is set.
void Graphics::SetShaders(ShaderVariation* vs, ShaderVariation* ps)
{
    // The same pair is skipped once its program is bound or while one half is null. A pair without
    // a bound program continues, for instance one that was first set before the window existed.
    if (vs == vertexShader_ && ps == pixelShader_ && (shaderProgram_ || !vs || !ps))
        return;
    vertexShader_ = vs;
    pixelShader_ = ps;
    if (!window_)
        return;

    // Compilation is put off until a variation is really used. One that already failed is not
    // tried again, so a broken shader costs one attempt and not one per draw.
    for (ShaderVariation* variation : {vs, ps})
    {
        if (variation && !variation->GetGPUObjectName() && !variation->IsFailed())
            variation->Create();
    }
    if (!vs || !ps || !vs->GetGPUObjectName() || !ps->GetGPUObjectName())
    {
        glUseProgram(0);
        shaderProgram_ = nullptr;
        return;
    }

    // Linked programs are kept per pair. A failed link is stored as well, so the error is logged
    // once and later calls just find the unlinked program and bind nothing.
    const auto key = std::make_pair(vs, ps);
    auto it = shaderPrograms_.find(key);
    if (it == shaderPrograms_.end())
    {
        SharedPtr<ShaderProgram> program(new ShaderProgram(this, vs, ps));
        if (!program->Link())
            URHO3D_LOGERROR("Failed to link shaders " + vs->GetFullName() + " and " + ps->GetFullName() + ":\n" +
                program->GetLinkerOutput());
        it = shaderPrograms_.emplace(key, program).first;
    }
    ShaderProgram* program = it->second;
    if (!program->IsLinked())
    {
        glUseProgram(0);
        shaderProgram_ = nullptr;
        return;
    }
    glUseProgram(program->GetGPUObjectName());
    shaderProgram_ = program;
    // Values set while other programs were bound reach this one now.
    for (auto& entry : program->GetParameters())
    {
        // GL keeps uniform values per program, so each uniform remembers the version it last
        // received. A parameter at version 12 is sent to a uniform still at 9 and skipped where it
        // is already 12. Parameters never set keep the value the shader gives them.
        auto value = parameters_.find(entry.first);
        if (value != parameters_.end() && entry.second.uploadedVersion_ != value->second.version_)
            UploadParameter(entry.first, value->second);
    }
}

bool Graphics::HasShaderParameter(StringHash param) const
{
    return shaderProgram_ && shaderProgram_->HasParameter(param);
}

bool Graphics::HasTextureUnit(TextureUnit unit) const
{
    return shaderProgram_ && unit < MAX_TEXTURE_UNITS && shaderProgram_->HasTextureUnit(unit);
}

// Common end of all SetShaderParameter overloads. The value is kept whether or not the bound
// program uses it, so parameters may be set before the shaders; it is uploaded at once if the
// program has that uniform and otherwise by a later SetShaders.
void Graphics::StoreParameter(StringHash param, const float* data, unsigned count, bool integer, bool matrix3x4)
{
    // The lookup creates a missing entry with version 0, which marks it as never stored, so the
    // comparison below can not mistake a new entry for an unchanged one.
    ParameterValue& value = parameters_[param];
    // An unchanged value is neither stored again nor uploaded: most parameters repeat from draw to draw.
    if (value.version_ && value.count_ == count && value.integer_ == integer && value.matrix3x4_ == matrix3x4 &&
        std::memcmp(value.Data(), data, count * sizeof(float)) == 0)
        return;
    // Up to 16 floats, enough for a 4x4 matrix, fit inside the entry itself; longer arrays use the
    // vector.
    if (count <= 16)
        std::memcpy(value.inline_, data, count * sizeof(float));
    else
        value.data_.assign(data, data + count);
    value.count_ = count;
    value.integer_ = integer;
    value.matrix3x4_ = matrix3x4;
    value.version_ = ++parameterVersion_;
    if (shaderProgram_ && shaderProgram_->HasParameter(param))
        UploadParameter(param, value);
}

// Converts the stored floats to the shape of the uniform and sends them. The type declared in the
// shader decides the GL call, not the type passed to SetShaderParameter, so an int may feed a
// float uniform. Types without a case, such as samplers, are left untouched.
void Graphics::UploadParameter(StringHash param, ParameterValue& value)
{
    ShaderParameter* uniform = shaderProgram_ ? shaderProgram_->GetParameter(param) : nullptr;
    if (!uniform)
        return;
    uniform->uploadedVersion_ = value.version_;

    const float* data = value.Data();
    const size_t dataSize = value.count_;
    const GLint location = uniform->location_;
    const int arraySize = std::max(uniform->arraySize_, 1);

    // Components per element of the uniform, then as many elements as both sides have.
    unsigned components = 1;
    switch (uniform->glType_)
    {
    case GL_FLOAT_VEC2:
    case GL_INT_VEC2:
    case GL_BOOL_VEC2: components = 2; break;
    case GL_FLOAT_VEC3:
    case GL_INT_VEC3:
    case GL_BOOL_VEC3: components = 3; break;
    case GL_FLOAT_VEC4:
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
    case GL_FLOAT_MAT2: components = 4; break;
    case GL_FLOAT_MAT3: components = 9; break;
    case GL_FLOAT_MAT4x3: components = 12; break;
    case GL_FLOAT_MAT4: components = 16; break;
    default: break;
    }
    // Packed 3x4 matrices have 12 values per element whatever the uniform holds.
    const unsigned sourceStride = value.matrix3x4_ ? 12 : (uniform->glType_ == GL_FLOAT_MAT4x3 && dataSize % 16 == 0 &&
        dataSize >= 16 ? 16 : components);
    // Excess data is cut off to the uniform's array size. Too little data for one element still
    // sends one: 3 floats for a vec4 give 3 / 4 = 0 elements, raised to 1, and the missing fourth
    // component is 0.
    unsigned elements = std::min(static_cast<unsigned>(arraySize), static_cast<unsigned>(dataSize / sourceStride));
    if (!elements)
        elements = 1;

    // Single values and matrices convert on the stack; only long arrays need the heap.
    const size_t convertedSize = static_cast<size_t>(elements) * components;
    // 64 floats hold four 4x4 matrices. An array of 64 packed 3x4 matrices needs 768 and goes to
    // the heap.
    float local[64];
    std::vector<float> heap;
    float* converted = local;
    if (convertedSize > 64)
    {
        heap.resize(convertedSize);
        converted = heap.data();
    }
    // Components the source does not supply must read as zero, and the local array starts
    // uninitialised.
    std::fill(converted, converted + convertedSize, 0.0f);
    for (unsigned e = 0; e < elements; ++e)
    {
        const size_t srcBase = static_cast<size_t>(e) * sourceStride;
        float* dest = converted + static_cast<size_t>(e) * components;
        if (uniform->glType_ == GL_FLOAT_MAT4 && value.matrix3x4_)
        {
            for (unsigned i = 0; i < 12 && srcBase + i < dataSize; ++i)
                dest[i] = data[srcBase + i];
            // Together with the zero fill this completes the missing last row as 0 0 0 1, making
            // the 3x4 transform a valid 4x4 one.
            dest[15] = 1.0f;
        }
        else
        {
            for (unsigned i = 0; i < components && i < sourceStride && srcBase + i < dataSize; ++i)
                dest[i] = data[srcBase + i];
        }
    }

    const GLsizei count = static_cast<GLsizei>(elements);
    const float* f = converted;
    switch (uniform->glType_)
    {
    case GL_FLOAT: glUniform1fv(location, count, f); break;
    case GL_FLOAT_VEC2: glUniform2fv(location, count, f); break;
    case GL_FLOAT_VEC3: glUniform3fv(location, count, f); break;
    case GL_FLOAT_VEC4: glUniform4fv(location, count, f); break;
    // Engine matrices are stored row by row while GL expects columns, hence GL_TRUE for transpose
    // in the matrix calls.
    case GL_FLOAT_MAT2: glUniformMatrix2fv(location, count, GL_TRUE, f); break;
    case GL_FLOAT_MAT3: glUniformMatrix3fv(location, count, GL_TRUE, f); break;
    case GL_FLOAT_MAT4x3: glUniformMatrix4x3fv(location, count, GL_TRUE, f); break;
    case GL_FLOAT_MAT4: glUniformMatrix4fv(location, count, GL_TRUE, f); break;
    case GL_INT:
    case GL_BOOL:
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
    {
        GLint localInts[64];
        std::vector<GLint> heapInts;
        GLint* ints = localInts;
        if (convertedSize > 64)
        {
            heapInts.resize(convertedSize);
            ints = heapInts.data();
        }
        // Integer and bool values are stored as floats like all others and turned back here with
        // truncation.
        for (size_t i = 0; i < convertedSize; ++i)
            ints[i] = static_cast<GLint>(converted[i]);
        if (components == 1)
            glUniform1iv(location, count, ints);
        else if (components == 2)
            glUniform2iv(location, count, ints);
        else if (components == 3)
            glUniform3iv(location, count, ints);
        else
            glUniform4iv(location, count, ints);
        break;
    }
    default: break;
    }
}

void Graphics::SetShaderParameter(StringHash param, const float* data, unsigned count)
{
    if (data)
        StoreParameter(param, data, count, false, false);
}

void Graphics::SetShaderParameter(StringHash param, float value)
{
    StoreParameter(param, &value, 1, false, false);
}

void Graphics::SetShaderParameter(StringHash param, int value)
{
    // A float represents integers exactly up to 16777216 in magnitude, which covers the usual
    // flags, indices and counts.
    const float f = static_cast<float>(value);
    StoreParameter(param, &f, 1, true, false);
}

void Graphics::SetShaderParameter(StringHash param, bool value)
{
    const float f = value ? 1.0f : 0.0f;
    StoreParameter(param, &f, 1, true, false);
}

void Graphics::SetShaderParameter(StringHash param, const Color& color)
{
    const float data[4] = {color.r_, color.g_, color.b_, color.a_};
    StoreParameter(param, data, 4, false, false);
}

void Graphics::SetShaderParameter(StringHash param, const Vector2& vector)
{
    StoreParameter(param, vector.Data(), 2, false, false);
}

void Graphics::SetShaderParameter(StringHash param, const Vector3& vector)
{
    StoreParameter(param, vector.Data(), 3, false, false);
}

void Graphics::SetShaderParameter(StringHash param, const Vector4& vector)
{
    StoreParameter(param, vector.Data(), 4, false, false);
}

void Graphics::SetShaderParameter(StringHash param, const Matrix3& matrix)
{
    StoreParameter(param, matrix.Data(), 9, false, false);
}

void Graphics::SetShaderParameter(StringHash param, const Matrix3x4& matrix)
{
    StoreParameter(param, matrix.Data(), 12, false, true);
}

void Graphics::SetShaderParameter(StringHash param, const Matrix4& matrix)
{
    StoreParameter(param, matrix.Data(), 16, false, false);
}

// Sends an array of transforms as one parameter, 12 floats each without gaps: 3 matrices make 36
// floats. An empty or null array leaves the stored value unchanged.
void Graphics::SetShaderParameterMatrix3x4Array(StringHash param, const Matrix3x4* matrices, unsigned count)
{
    if (!matrices || !count)
        return;
    std::vector<float> data(static_cast<size_t>(count) * 12);
    for (unsigned i = 0; i < count; ++i)
        std::memcpy(data.data() + static_cast<size_t>(i) * 12, matrices[i].Data(), 12 * sizeof(float));
    StoreParameter(param, data.data(), static_cast<unsigned>(data.size()), false, true);
}

// Dispatches on the type held by the variant; types without a case are ignored silently. A double
// is narrowed to float.
void Graphics::SetShaderParameter(StringHash param, const Variant& value)
{
    switch (value.GetType())
    {
    case VAR_BOOL: SetShaderParameter(param, value.GetBool()); break;
    case VAR_INT: SetShaderParameter(param, value.GetInt()); break;
    case VAR_FLOAT:
    case VAR_DOUBLE: SetShaderParameter(param, value.GetFloat()); break;
    case VAR_VECTOR2: SetShaderParameter(param, value.GetVector2()); break;
    case VAR_VECTOR3: SetShaderParameter(param, value.GetVector3()); break;
    case VAR_VECTOR4: SetShaderParameter(param, value.GetVector4()); break;
    case VAR_COLOR: SetShaderParameter(param, value.GetColor()); break;
    case VAR_QUATERNION:
    {
        const Quaternion& q = value.GetQuaternion();
        // The w part comes first, so a shader finds it in the x component of its vec4.
        SetShaderParameter(param, Vector4(q.w_, q.x_, q.y_, q.z_));
        break;
    }
    case VAR_MATRIX3: SetShaderParameter(param, value.GetMatrix3()); break;
    case VAR_MATRIX3X4: SetShaderParameter(param, value.GetMatrix3x4()); break;
    case VAR_MATRIX4: SetShaderParameter(param, value.GetMatrix4()); break;
    case VAR_RECT: SetShaderParameter(param, value.GetRect().ToVector4()); break;
    default: break;
    }
}

// Tells the caller whether a parameter group must be filled again, and remembers the source if so.
// The source is compared by address alone: when the object behind it changes its contents, call
// ClearParameterSource or the old values stay. A null source always asks for an update.
bool Graphics::NeedParameterUpdate(ShaderParameterGroup group, const void* source)
{
    if (group >= MAX_SHADER_PARAMETER_GROUPS)
        return true;
    if (parameterSources_[group] == source && source)
        return false;
    parameterSources_[group] = source;
    return true;
}

void Graphics::ClearParameterSources()
{
    for (const void*& source : parameterSources_)
        source = nullptr;
}

void Graphics::ClearParameterSource(ShaderParameterGroup group)
{
    if (group < MAX_SHADER_PARAMETER_GROUPS)
        parameterSources_[group] = nullptr;
}

// Records the texture wanted on a unit; binding is left to ApplyTextures. A texture that is
// currently a render target or depth surface is recorded as null, the counterpart of the check
// made when a target is set.
void Graphics::SetTexture(unsigned index, Texture* texture)
{
    if (index >= MAX_TEXTURE_UNITS)
        return;
    // A texture being drawn into is not sampled at the same time.
    if (texture)
    {
        for (RenderSurface* target : renderTargets_)
        {
            if (target && target->GetParentTexture() == texture)
                texture = nullptr;
        }
        if (texture && depthStencil_ && depthStencil_->GetParentTexture() == texture)
            texture = nullptr;
    }
    textures_[index] = texture;
    texturesDirty_ = true;
}

Texture* Graphics::GetTexture(unsigned index) const
{
    return index < MAX_TEXTURE_UNITS ? textures_[index] : nullptr;
}

// Binds a texture so that its data or parameters can be changed. The per-unit bindings tracked for
// drawing stay true because this unit is not among them; just the active unit is noted, so that
// ApplyTextures knows it must switch back.
void Graphics::SetTextureForUpdate(Texture* texture)
{
    if (!window_ || !texture)
        return;
    glActiveTexture(GL_TEXTURE0 + UPLOAD_TEXTURE_UNIT);
    glBindTexture(texture->GetTarget(), texture->GetGPUObjectName());
    activeTextureUnit_ = UPLOAD_TEXTURE_UNIT;
}

// Removes a texture from the wanted and the bound lists. GL may hand a deleted name out again, and
// a new texture with that name would then look already bound and be skipped. Call it while the
// texture still has its GL name, since the bound list is matched by name.
void Graphics::CleanupTexture(Texture* texture)
{
    for (unsigned i = 0; i < MAX_TEXTURE_UNITS; ++i)
    {
        if (textures_[i] == texture)
            textures_[i] = nullptr;
        if (texture->GetGPUObjectName() && boundTextures_[i] == texture->GetGPUObjectName())
        {
            boundTextures_[i] = 0;
            boundTextureTargets_[i] = 0;
        }
    }
    texturesDirty_ = true;
}

void Graphics::SetVertexBuffer(VertexBuffer* buffer)
{
    std::vector<VertexBuffer*> buffers;
    if (buffer)
        buffers.push_back(buffer);
    SetVertexBuffers(buffers);
}

bool Graphics::SetVertexBuffers(const std::vector<VertexBuffer*>& buffers, unsigned instanceOffset)
{
    return SetVertexBuffers(buffers.data(), static_cast<unsigned>(buffers.size()), instanceOffset);
}

// Sets the vertex streams for the next draws; instanceOffset counts instances and moves just the
// per-instance elements. Too many streams return false and leave the earlier list in place. An
// identical list with the same offset keeps the attribute setup as it is.
bool Graphics::SetVertexBuffers(VertexBuffer* const* buffers, unsigned count, unsigned instanceOffset)
{
    if (count > MAX_VERTEX_STREAMS)
    {
        URHO3D_LOGERROR("Too many vertex buffers");
        return false;
    }
    if (count == vertexBuffers_.size() && std::equal(buffers, buffers + count, vertexBuffers_.begin()) &&
        instanceOffset == instanceOffset_)
        return true;
    vertexBuffers_.assign(buffers, buffers + count);
    instanceOffset_ = instanceOffset;
    vertexAttributesDirty_ = true;
    return true;
}

// Nothing is bound here; the indexed draw methods bind the buffer themselves.
void Graphics::SetIndexBuffer(IndexBuffer* buffer)
{
    indexBuffer_ = buffer;
}

// Points the attributes of the bound vertex array at the recorded buffers. Buffers without a GL
// name and elements with no attribute location are skipped. If two streams supply the same
// location, the later one wins, which lets a following buffer override an earlier one.
void Graphics::ApplyVertexAttributes()
{
    if (!vertexAttributesDirty_)
        return;
    unsigned newEnabled = 0;
    for (VertexBuffer* buffer : vertexBuffers_)
    {
        if (!buffer || !buffer->GetGPUObjectName())
            continue;
        // glVertexAttribPointer captures the buffer bound at that moment, so this bind must come
        // before the attribute calls.
        glBindBuffer(GL_ARRAY_BUFFER, buffer->GetGPUObjectName());
        const GLsizei stride = static_cast<GLsizei>(buffer->GetVertexSize());
        for (const VertexElement& element : buffer->GetElements())
        {
            const int location = GetVertexAttributeLocation(element.semantic_, element.index_);
            if (location < 0)
                continue;
            // Per-instance data starts further into its buffer: with 64 byte instances, an
            // instance offset of 10 and an element offset of 16 it starts at byte 656. Other
            // elements use their own offset alone.
            const size_t offset = element.offset_ +
                (element.perInstance_ ? static_cast<size_t>(instanceOffset_) * buffer->GetVertexSize() : 0);
            const void* pointer = reinterpret_cast<const void*>(offset);
            const GLuint loc = static_cast<GLuint>(location);
            switch (element.type_)
            {
            case TYPE_INT: glVertexAttribIPointer(loc, 1, GL_INT, stride, pointer); break;
            case TYPE_FLOAT: glVertexAttribPointer(loc, 1, GL_FLOAT, GL_FALSE, stride, pointer); break;
            case TYPE_VECTOR2: glVertexAttribPointer(loc, 2, GL_FLOAT, GL_FALSE, stride, pointer); break;
            case TYPE_VECTOR3: glVertexAttribPointer(loc, 3, GL_FLOAT, GL_FALSE, stride, pointer); break;
            case TYPE_VECTOR4: glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, pointer); break;
            case TYPE_UBYTE4: glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer); break;
            case TYPE_UBYTE4_NORM: glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer); break;
            default: continue;
            }
            // Written for ordinary elements too, because the location may have been per-instance
            // in the previous setup and GL keeps the divisor.
            glVertexAttribDivisor(loc, element.perInstance_ ? 1 : 0);
            newEnabled |= 1u << loc;
        }
    }
    // Compares the old and new sets bit by bit and switches just the locations that differ. A
    // location left enabled from an earlier setup could read from a buffer that no longer fits the
    // draw.
    for (unsigned loc = 0; loc < MAX_VERTEX_ATTRIBUTES; ++loc)
    {
        const unsigned bit = 1u << loc;
        if ((newEnabled & bit) && !(enabledAttributes_ & bit))
            glEnableVertexAttribArray(loc);
        else if (!(newEnabled & bit) && (enabledAttributes_ & bit))
            glDisableVertexAttribArray(loc);
    }
    enabledAttributes_ = newEnabled;
    vertexAttributesDirty_ = false;
}

// Brings the GL bindings in line with the recorded textures. Every unit is looked at before each
// draw, since a texture can become dirty without a new SetTexture call; units that already match
// cost no GL call.
void Graphics::ApplyTextures()
{
    for (unsigned i = 0; i < MAX_TEXTURE_UNITS; ++i)
    {
        Texture* texture = textures_[i];
        const unsigned name = texture ? texture->GetGPUObjectName() : 0;
        // An emptied unit uses the target bound there before, because unbinding in GL means
        // binding 0 to that same target.
        const unsigned target = texture ? texture->GetTarget() : boundTextureTargets_[i];
        if (name != boundTextures_[i] || (texture && target != boundTextureTargets_[i]))
        {
            glActiveTexture(GL_TEXTURE0 + i);
            activeTextureUnit_ = i;
            // A unit has a separate binding for each target type, so going from a 2D to a cube
            // texture would leave the 2D one bound beside it.
            if (boundTextureTargets_[i] && boundTextureTargets_[i] != target)
                glBindTexture(boundTextureTargets_[i], 0);
            if (target)
                glBindTexture(target, name);
            boundTextures_[i] = name;
            boundTextureTargets_[i] = name ? target : 0;
        }
        if (texture && name && (texture->GetParametersDirty() || texture->GetLevelsDirty()))
        {
            // GL texture calls act on the active unit, which may be another one when this texture
            // was already bound.
            if (activeTextureUnit_ != i)
            {
                glActiveTexture(GL_TEXTURE0 + i);
                activeTextureUnit_ = i;
            }
            if (texture->GetLevelsDirty())
                texture->RegenerateLevels();
            if (texture->GetParametersDirty())
                texture->UpdateParameters();
        }
    }
    texturesDirty_ = false;
}

// Binds the framebuffer object for the current set of surfaces, building it on first use. Runs
// before draws and clears, so several target changes in a row cost one bind.
void Graphics::ApplyFramebuffer()
{
    if (!framebufferDirty_)
        return;
    framebufferDirty_ = false;

    if (!renderTargets_[0] && !renderTargets_[1] && !renderTargets_[2] && !renderTargets_[3] && !depthStencil_)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }

    RenderSurface* depth = depthStencil_;
    // A colour target without its own depth surface gets a shared one of matching size, so depth
    // testing works there without the caller providing a buffer.
    if (!depth && renderTargets_[0])
        depth = GetDepthRenderBuffer(renderTargets_[0]->GetWidth(), renderTargets_[0]->GetHeight());

    // The key holds plain addresses and does not keep the surfaces alive. CleanupRenderSurface
    // must therefore run before a surface goes away, or a new one at the same address would find
    // the old framebuffer.
    const std::array<const void*, 5> key = {renderTargets_[0], renderTargets_[1], renderTargets_[2], renderTargets_[3], depth};
    auto it = framebuffers_.find(key);
    if (it != framebuffers_.end())
    {
        glBindFramebuffer(GL_FRAMEBUFFER, it->second);
        return;
    }

    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLenum drawBuffers[MAX_RENDERTARGETS];
    GLsizei drawBufferCount = 0;
    for (unsigned i = 0; i < MAX_RENDERTARGETS; ++i)
    {
        RenderSurface* target = renderTargets_[i];
        if (!target || !target->GetParentTexture())
            continue;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, target->GetTarget(),
            target->GetParentTexture()->GetGPUObjectName(), 0);
        drawBuffers[drawBufferCount++] = GL_COLOR_ATTACHMENT0 + i;
    }
    if (depth && depth->GetParentTexture())
    {
        Texture* depthTexture = depth->GetParentTexture();
        // The packed format carries stencil and must be attached as both; other depth formats have
        // no stencil and attach as depth alone.
        const GLenum attachment =
            depthTexture->GetFormat() == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, depth->GetTarget(), depthTexture->GetGPUObjectName(), 0);
    }
    if (drawBufferCount)
        glDrawBuffers(drawBufferCount, drawBuffers);
    else
    {
        // A depth-only framebuffer has no colour buffer to write or read, and GL has to be told so
        // explicitly.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is logged and still stored, so the message appears once per
    // combination and not at every draw.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        URHO3D_LOGERROR("Framebuffer is incomplete (status " + String(static_cast<unsigned>(status)) + ")");
    framebuffers_[key] = fbo;
}

void Graphics::DestroyFramebuffers()
{
    if (window_)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (auto& entry : framebuffers_)
            glDeleteFramebuffers(1, &entry.second);
    }
    framebuffers_.clear();
    framebufferDirty_ = true;
}

// Removes a surface from the current targets and deletes each cached framebuffer that uses it. The
// dirty flag then makes the next draw bind a framebuffer that exists.
void Graphics::CleanupRenderSurface(RenderSurface* surface)
{
    for (RenderSurface*& target : renderTargets_)
    {
        if (target == surface)
        {
            target = nullptr;
            framebufferDirty_ = true;
        }
    }
    if (depthStencil_ == surface)
    {
        depthStencil_ = nullptr;
        framebufferDirty_ = true;
    }
    for (auto it = framebuffers_.begin(); it != framebuffers_.end();)
    {
        if (std::find(it->first.begin(), it->first.end(), surface) != it->first.end())
        {
            if (window_)
                glDeleteFramebuffers(1, &it->second);
            it = framebuffers_.erase(it);
            framebufferDirty_ = true;
        }
        else
            ++it;
    }
}

// Returns a depth-stencil surface shared by all targets of the same size, creating it on demand.
// The map owns the texture until Close, so callers get a plain pointer. Targets of equal size also
// share its contents, so depth left by one is seen by the next unless cleared.
RenderSurface* Graphics::GetDepthRenderBuffer(int width, int height)
{
    const auto key = std::make_pair(width, height);
    auto it = depthRenderBuffers_.find(key);
    if (it != depthRenderBuffers_.end())
        return it->second->GetRenderSurface();
    SharedPtr<Texture2D> texture(new Texture2D(GetContext()));
    texture->SetSize(width, height, GetDepthStencilFormat(), TEXTURE_DEPTHSTENCIL);
    depthRenderBuffers_[key] = texture;
    return texture->GetRenderSurface();
}

// Drops every program that uses the variation as either half. The bound program is unset before
// its entry is erased, since shaderProgram_ is a raw pointer and the map owns the program.
void Graphics::CleanupShaderPrograms(ShaderVariation* variation)
{
    for (auto it = shaderPrograms_.begin(); it != shaderPrograms_.end();)
    {
        if (it->first.first == variation || it->first.second == variation)
        {
            if (shaderProgram_ == it->second)
            {
                shaderProgram_ = nullptr;
                if (window_)
                    glUseProgram(0);
            }
            it = shaderPrograms_.erase(it);
        }
        else
            ++it;
    }
    if (vertexShader_ == variation)
        vertexShader_ = nullptr;
    if (pixelShader_ == variation)
        pixelShader_ = nullptr;
}

// The list does not own its entries; an object must be removed before it is destroyed, because
// Close calls Release on each one.
void Graphics::AddGPUObject(GPUObject* object)
{
    gpuObjects_.push_back(object);
}

void Graphics::RemoveGPUObject(GPUObject* object)
{
    auto it = std::find(gpuObjects_.begin(), gpuObjects_.end(), object);
    // The last entry takes the freed place, which avoids shifting the list but does not keep its
    // order. An object that is not listed is ignored.
    if (it != gpuObjects_.end())
    {
        *it = gpuObjects_.back();
        gpuObjects_.pop_back();
    }
    for (VertexBuffer*& buffer : vertexBuffers_)
    {
        if (static_cast<GPUObject*>(buffer) == object)
        {
            // The whole list is emptied, not just one slot, so the next SetVertexBuffers call can
            // not look unchanged and will set up its attributes again.
            vertexBuffers_.clear();
            vertexAttributesDirty_ = true;
            break;
        }
    }
    if (indexBuffer_ && static_cast<GPUObject*>(indexBuffer_) == object)
        indexBuffer_ = nullptr;
}

// The point where recorded targets, textures and vertex streams reach GL. The draw methods call it
// after their early returns, so a skipped draw binds nothing.
void Graphics::PrepareDraw()
{
    ApplyFramebuffer();
    ApplyTextures();
    ApplyVertexAttributes();
}

// Draws without indices. With no window, no vertices or no linked program it returns quietly and
// counts nothing.
void Graphics::Draw(PrimitiveType type, unsigned vertexStart, unsigned vertexCount)
{
    if (!window_ || !vertexCount || !shaderProgram_)
        return;
    PrepareDraw();
    glDrawArrays(glPrimitiveTypes[type], static_cast<GLint>(vertexStart), static_cast<GLsizei>(vertexCount));
    numPrimitives_ += PrimitiveCount(type, vertexCount);
    ++numBatches_;
}

void Graphics::Draw(PrimitiveType type, unsigned indexStart, unsigned indexCount, unsigned minVertex, unsigned vertexCount)
{
    Draw(type, indexStart, indexCount, 0, minVertex, vertexCount);
}

// Indexed draw; the vertex range arguments are accepted but not used, as the GL calls here do not
// need them.
void Graphics::Draw(PrimitiveType type, unsigned indexStart, unsigned indexCount, unsigned baseVertexIndex,
    unsigned minVertex, unsigned vertexCount)
{
    (void)minVertex;
    (void)vertexCount;
    if (!window_ || !indexCount || !shaderProgram_ || !indexBuffer_ || !indexBuffer_->GetGPUObjectName())
        return;
    PrepareDraw();
    const unsigned indexSize = indexBuffer_->GetIndexSize();
    // The element buffer binding is part of the vertex array object, so it is set right before the
    // draw, where nothing else can change it in between.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_->GetGPUObjectName());
    // GL takes a byte offset disguised as a pointer: start 300 with 2 byte indices is offset 600.
    const void* offset = reinterpret_cast<const void*>(static_cast<size_t>(indexStart) * indexSize);
    const GLenum indexType = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // GL adds the base to every index it reads, so meshes stored one after another in a vertex
    // buffer can keep indices that start at 0.
    if (baseVertexIndex)
        glDrawElementsBaseVertex(glPrimitiveTypes[type], static_cast<GLsizei>(indexCount), indexType, offset,
            static_cast<GLint>(baseVertexIndex));
    else
        glDrawElements(glPrimitiveTypes[type], static_cast<GLsizei>(indexCount), indexType, offset);
    numPrimitives_ += PrimitiveCount(type, indexCount);
    ++numBatches_;
}

void Graphics::DrawInstanced(PrimitiveType type, unsigned indexStart, unsigned indexCount, unsigned minVertex,
    unsigned vertexCount, unsigned instanceCount)
{
    (void)minVertex;
    (void)vertexCount;
    if (!window_ || !indexCount || !instanceCount || !shaderProgram_ || !indexBuffer_ || !indexBuffer_->GetGPUObjectName())
        return;
    PrepareDraw();
    const unsigned indexSize = indexBuffer_->GetIndexSize();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_->GetGPUObjectName());
    glDrawElementsInstanced(glPrimitiveTypes[type], static_cast<GLsizei>(indexCount),
        indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(static_cast<size_t>(indexStart) * indexSize), static_cast<GLsizei>(instanceCount));
    // Primitives count for every copy but the batch counts once: 36 indices drawn 10 times add 120
    // triangles and one batch.
    numPrimitives_ += PrimitiveCount(type, indexCount) * instanceCount;
    ++numBatches_;
}

// Puts the context and the cached members into one known state. Any setter that skips repeated
// values depends on this, so a new cached state needs both its GL call and its member here.
void Graphics::ResetCachedState()
{
    // The GL defaults, written out so the cache and the context agree.
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    blendMode_ = BLEND_REPLACE;
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    alphaToCoverage_ = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    colorWrite_ = true;
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    cullMode_ = CULL_NONE;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    constantDepthBias_ = 0.0f;
    slopeScaledDepthBias_ = 0.0f;
    glEnable(GL_DEPTH_TEST);
    depthTestEnabled_ = true;
    // Depth testing on with less-or-equal is the engine's starting point; a fresh GL context has
    // the test off and uses GL_LESS.
    glDepthFunc(GL_LEQUAL);
    depthTestMode_ = CMP_LESSEQUAL;
    glDepthMask(GL_TRUE);
    depthWrite_ = true;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    fillMode_ = FILL_SOLID;
    glDisable(GL_LINE_SMOOTH);
    lineAntiAlias_ = false;
    glDisable(GL_SCISSOR_TEST);
    scissorTest_ = false;
    glDisable(GL_STENCIL_TEST);
    stencilTest_ = false;
    glStencilMask(0xffffffffu);
    stencilWriteMask_ = 0xffffffffu;
    glDisable(GL_CLIP_DISTANCE0);
    clipPlane_ = false;
    for (unsigned i = 0; i < MAX_TEXTURE_UNITS; ++i)
    {
        boundTextures_[i] = 0;
        boundTextureTargets_[i] = 0;
    }
    activeTextureUnit_ = 0;
    enabledAttributes_ = 0;
    // The dirty flags are raised because nothing is attached or bound yet in the new context,
    // whatever was recorded before.
    vertexAttributesDirty_ = true;
    framebufferDirty_ = true;
    texturesDirty_ = true;
}

// The core profile has no alpha or luminance formats, so one and two channel red formats take
// their place and the data arrives in red, or red and green, unless the texture is swizzled.
unsigned Graphics::GetAlphaFormat() { return GL_R8; }
unsigned Graphics::GetLuminanceFormat() { return GL_R8; }
unsigned Graphics::GetLuminanceAlphaFormat() { return GL_RG8; }
unsigned Graphics::GetRGBFormat() { return GL_RGB; }
unsigned Graphics::GetRGBAFormat() { return GL_RGBA; }
unsigned Graphics::GetRGBA16Format() { return GL_RGBA16; }
unsigned Graphics::GetRGBAFloat16Format() { return GL_RGBA16F; }
unsigned Graphics::GetRGBAFloat32Format() { return GL_RGBA32F; }
unsigned Graphics::GetRG16Format() { return GL_RG16; }
unsigned Graphics::GetRGFloat16Format() { return GL_RG16F; }
unsigned Graphics::GetRGFloat32Format() { return GL_RG32F; }
unsigned Graphics::GetFloat16Format() { return GL_R16F; }
unsigned Graphics::GetFloat32Format() { return GL_R32F; }
unsigned Graphics::GetLinearDepthFormat() { return GL_R32F; }
// The one depth format here with stencil bits; ApplyFramebuffer checks for it to choose the
// combined attachment.
unsigned Graphics::GetDepthStencilFormat() { return GL_DEPTH24_STENCIL8; }
unsigned Graphics::GetReadableDepthFormat() { return GL_DEPTH_COMPONENT24; }
unsigned Graphics::GetShadowMapFormat() const { return GL_DEPTH_COMPONENT16; }
unsigned Graphics::GetHiresShadowMapFormat() const { return GL_DEPTH_COMPONENT24; }

const Vector2& Graphics::GetPixelUVOffset()
{
    // OpenGL places pixel and texel centres alike, so full-screen quads need no half-pixel shift.
    return Vector2::ZERO;
}

void Graphics::SetDefaultTextureFilterMode(TextureFilterMode mode)
{
    // FILTER_DEFAULT stands for this very setting and can not be its value, so it is refused.
    if (mode == defaultTextureFilterMode_ || mode == FILTER_DEFAULT)
        return;
    defaultTextureFilterMode_ = mode;
    // Textures on the default mode pick the change up the next time they are bound.
    for (GPUObject* object : gpuObjects_)
    {
        // The list mixes textures with buffers and other GPU objects, and the cast picks out the
        // textures.
        if (Texture* texture = dynamic_cast<Texture*>(object))
            texture->SetFilterMode(texture->GetFilterMode());
    }
}

// Level 1 means no anisotropy, so 0 is raised to it. Unlike the filter mode setter, this one does
// not touch the existing textures.
void Graphics::SetDefaultTextureAnisotropy(unsigned level)
{
    defaultTextureAnisotropy_ = std::max(level, 1u);
}

// Accepts a unit name in any letter case and with surrounding blanks, or a number such as "3".
// Anything unknown or out of range gives MAX_TEXTURE_UNITS, which callers must check before using
// it as an index.
TextureUnit Graphics::GetTextureUnit(const String& name)
{
    const String lower = name.Trimmed().ToLower();
    for (const TextureUnitName& entry : textureUnitNames)
    {
        if (lower == entry.name_)
            return entry.unit_;
    }
    if (!lower.Empty() && lower[0] >= '0' && lower[0] <= '9')
    {
        // atoi stops at the first character that is not a digit, so trailing text after the number
        // is ignored.
        const int unit = std::atoi(lower.CString());
        if (unit >= 0 && unit < MAX_TEXTURE_UNITS)
            return static_cast<TextureUnit>(unit);
    }
    return MAX_TEXTURE_UNITS;
}

const String& Graphics::GetTextureUnitName(TextureUnit unit)
{
    // Listed in the order of the TextureUnit enum, as the unit is the index. Each name here is
    // also in textureUnitNames, so GetTextureUnit can read it back. The array is static, which
    // keeps the returned reference valid after the call.
    static const String names[MAX_TEXTURE_UNITS] = {"diffuse", "normal", "specular", "emissive", "environment",
        "volume", "custom1", "custom2", "shadowmap", "lightramp", "lightshape", "faceselect", "indirection", "depth",
        "light", "zone"};
    return unit < MAX_TEXTURE_UNITS ? names[unit] : String::EMPTY;
}

}
