#pragma once

#include "tools/images/Canvas.h"

/// Textures the materials and particle effects use; the tiling ones wrap seamlessly.
namespace Textures
{

/// Soft white dot for additive particles.
Canvas Flare();
/// Soft grey puff for smoke particles.
/// The menu's button faces in three colours: at rest, hovered, pressed.
Canvas MenuButton();
Canvas Smoke();
/// Bright core across v, pulses along u; the laser scrolls it along u.
Canvas Beam();
Canvas Stone();
Canvas Metal();

/// Cube face names in the engine's order +X, -X, +Y, -Y, +Z, -Z.
extern const char* const SKYBOX_FACES[6];
/// One face of the star sky; the faces meet without seams because every texel is coloured by its
/// direction.
Canvas SkyboxFace(int face, int size);

}
