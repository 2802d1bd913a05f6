#pragma once

#include "engine/core/Ptr.h"
#include "engine/math/Vector2.h"

namespace Urho3D
{

class UIElement;

/// One finger on the screen, in window pixels.
struct TouchState
{
    int touchID_{};
    IntVector2 position_;
    /// Where the finger was at the start of this frame.
    IntVector2 lastPosition_;
    /// Motion since the start of this frame.
    IntVector2 delta_;
    float pressure_{};
    /// The element the finger went down on. The UI sets it when it sees "TouchBegin", as only the UI
    /// can hit-test its elements.
    WeakPtr<UIElement> touchedElement_;

    UIElement* GetTouchedElement() const { return touchedElement_.Get(); }
};

}
