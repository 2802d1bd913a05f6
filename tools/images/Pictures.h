#pragma once

#include "tools/images/Canvas.h"

/// The full pictures of the user interface.
namespace Pictures
{

/// 1024 x 768 title picture: a starfield, a planet, a ship and the name of the game.
Canvas Intro();
/// 64 x 64 arrow with its tip at the top-left pixel.
Canvas CursorPointer();
/// 64 x 64, fully transparent: the cursor shape while the cursor is hidden.
Canvas EmptyCursor();
/// 256 x 256 atlas of the on-screen controls: round buttons at (0 0 96 96) and (96 0 192 96), a
/// small knob at (192 0 256 64), a square button at (0 96 96 192), a direction pad at (96 96 224 224).
Canvas TouchInput();

}
