#pragma once

#include "engine/core/RefCounted.h"
#include "engine/graphics/GraphicsDefs.h"

namespace Urho3D
{

class Texture;

/// A colour or depth attachment: a level-0 image of a texture (a cube face for cube maps) or a
/// renderbuffer of the graphics subsystem.
class RenderSurface : public RefCounted
{
public:
    explicit RenderSurface(Texture* parentTexture, unsigned target);
    ~RenderSurface() override;

    void SetUpdateMode(RenderSurfaceUpdateMode mode) { updateMode_ = mode; }
    /// Asks for the surface to be rendered this frame (manual update mode).
    void QueueUpdate() { updateQueued_ = true; }
    void ResetUpdateQueued() { updateQueued_ = false; }
    /// Frees the GL resources of the surface (drops framebuffers that refer to it).
    void Release();

    Texture* GetParentTexture() const { return parentTexture_; }
    /// GL_TEXTURE_2D or a cube face target.
    unsigned GetTarget() const { return target_; }
    int GetWidth() const;
    int GetHeight() const;
    TextureUsage GetUsage() const;
    RenderSurfaceUpdateMode GetUpdateMode() const { return updateMode_; }
    bool IsUpdateQueued() const { return updateQueued_; }

private:
    Texture* parentTexture_;
    unsigned target_;
    RenderSurfaceUpdateMode updateMode_{SURFACE_UPDATEVISIBLE};
    bool updateQueued_{};
};

}
