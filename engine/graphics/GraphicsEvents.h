#pragma once

#include "engine/core/Object.h"

namespace Urho3D
{

/// The window size or mode changed.
URHO3D_EVENT(E_SCREENMODE, ScreenMode)
{
    URHO3D_PARAM(P_WIDTH, Width);
    URHO3D_PARAM(P_HEIGHT, Height);
    URHO3D_PARAM(P_FULLSCREEN, Fullscreen);
    URHO3D_PARAM(P_BORDERLESS, Borderless);
    URHO3D_PARAM(P_RESIZABLE, Resizable);
}

/// A frame begins (sent by Graphics::BeginFrame).
URHO3D_EVENT(E_BEGINRENDERING, BeginRendering)
{
}

/// A frame has been drawn and is about to be shown (sent by Graphics::EndFrame).
URHO3D_EVENT(E_ENDRENDERING, EndRendering)
{
}

}
