/*
 * Answers size and usage from the parent texture, or 0 and TEXTURE_STATIC when the surface has
 * none.
 */
#include "engine/graphics/RenderSurface.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"

namespace Urho3D
{

RenderSurface::RenderSurface(Texture* parentTexture, unsigned target) : parentTexture_(parentTexture), target_(target) {}

RenderSurface::~RenderSurface()
{
    Release();
}

// Runs from the destructor as well. parentTexture_ is a plain pointer, so the texture must still
// exist then; without one nothing is cleaned up.
void RenderSurface::Release()
{
    if (parentTexture_)
    {
        if (Graphics* graphics = parentTexture_->GetGraphics())
            graphics->CleanupRenderSurface(this);
    }
}

int RenderSurface::GetWidth() const
{
    return parentTexture_ ? parentTexture_->GetWidth() : 0;
}

int RenderSurface::GetHeight() const
{
    return parentTexture_ ? parentTexture_->GetHeight() : 0;
}

TextureUsage RenderSurface::GetUsage() const
{
    return parentTexture_ ? parentTexture_->GetUsage() : TEXTURE_STATIC;
}

}
