/*
 * Names the UI's notifications and the keys under which their values travel. URHO3D_EVENT gives
 * each one an identifier, shared by sender and subscriber, and a namespace for its keys, so a
 * handler reads for example eventData[Click::P_ELEMENT]. Because the keys are scoped, names such
 * as P_ELEMENT and P_X can recur from event to event without a clash. The declarations fix neither
 * value types nor which keys a sender fills; both are an agreement between sender and handler.
 */
#pragma once

#include "engine/core/Object.h"

namespace Urho3D
{

/// Mouse button pressed over the UI (sent by the UI subsystem); "Element" is the element under the cursor
/// as a weak reference, null over no element.
URHO3D_EVENT(E_UIMOUSECLICK, UIMouseClick)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
    URHO3D_PARAM(P_BUTTON, Button);
    // The mask of buttons held down, whereas P_BUTTON is the single button this event is about.
    URHO3D_PARAM(P_BUTTONS, Buttons);
    URHO3D_PARAM(P_QUALIFIERS, Qualifiers);
}

/// Mouse button released (sent by the UI subsystem); "Element" is the element under the cursor at release,
/// "BeginElement" the one the click began on.
URHO3D_EVENT(E_UIMOUSECLICKEND, UIMouseClickEnd)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_BEGINELEMENT, BeginElement);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
    URHO3D_PARAM(P_BUTTON, Button);
    URHO3D_PARAM(P_BUTTONS, Buttons);
    URHO3D_PARAM(P_QUALIFIERS, Qualifiers);
}

/// Sent by the element clicked.
URHO3D_EVENT(E_CLICK, Click)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
    URHO3D_PARAM(P_BUTTON, Button);
    URHO3D_PARAM(P_BUTTONS, Buttons);
    URHO3D_PARAM(P_QUALIFIERS, Qualifiers);
}

/// Sent by the element a click ended on.
URHO3D_EVENT(E_CLICKEND, ClickEnd)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_BEGINELEMENT, BeginElement);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
    URHO3D_PARAM(P_BUTTON, Button);
    URHO3D_PARAM(P_BUTTONS, Buttons);
    URHO3D_PARAM(P_QUALIFIERS, Qualifiers);
}

// Carries two elements because the one clicked and the one that ends up with the focus can differ,
// as when a parent takes the focus in place of its child.
URHO3D_EVENT(E_FOCUSCHANGED, FocusChanged)
{
    URHO3D_PARAM(P_CLICKEDELEMENT, ClickedElement);
    URHO3D_PARAM(P_ELEMENT, Element);
}

URHO3D_EVENT(E_FOCUSED, Focused)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_BYKEY, ByKey);
}

URHO3D_EVENT(E_DEFOCUSED, Defocused)
{
    URHO3D_PARAM(P_ELEMENT, Element);
}

// P_X and P_Y are screen coordinates, P_ELEMENTX and P_ELEMENTY count from the element's own
// corner: with the element at (100, 50) and the cursor at (110, 70) they are 10 and 20.
URHO3D_EVENT(E_HOVERBEGIN, HoverBegin)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
    URHO3D_PARAM(P_ELEMENTX, ElementX);
    URHO3D_PARAM(P_ELEMENTY, ElementY);
}

URHO3D_EVENT(E_HOVEREND, HoverEnd)
{
    URHO3D_PARAM(P_ELEMENT, Element);
}

URHO3D_EVENT(E_DRAGBEGIN, DragBegin)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
    URHO3D_PARAM(P_ELEMENTX, ElementX);
    URHO3D_PARAM(P_ELEMENTY, ElementY);
    URHO3D_PARAM(P_BUTTONS, Buttons);
}

// The one drag event with a step, P_DX and P_DY. A handler that wants the whole distance has to
// keep the position from DragBegin.
URHO3D_EVENT(E_DRAGMOVE, DragMove)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
    URHO3D_PARAM(P_DX, DX);
    URHO3D_PARAM(P_DY, DY);
    URHO3D_PARAM(P_ELEMENTX, ElementX);
    URHO3D_PARAM(P_ELEMENTY, ElementY);
    URHO3D_PARAM(P_BUTTONS, Buttons);
}

URHO3D_EVENT(E_DRAGEND, DragEnd)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
    URHO3D_PARAM(P_ELEMENTX, ElementX);
    URHO3D_PARAM(P_ELEMENTY, ElementY);
    URHO3D_PARAM(P_BUTTONS, Buttons);
}

URHO3D_EVENT(E_PRESSED, Pressed)
{
    URHO3D_PARAM(P_ELEMENT, Element);
}

URHO3D_EVENT(E_RELEASED, Released)
{
    URHO3D_PARAM(P_ELEMENT, Element);
}

URHO3D_EVENT(E_TOGGLED, Toggled)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_STATE, State);
}

URHO3D_EVENT(E_TEXTCHANGED, TextChanged)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_TEXT, Text);
}

/// Enter pressed in a line edit.
URHO3D_EVENT(E_TEXTFINISHED, TextFinished)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_TEXT, Text);
    URHO3D_PARAM(P_VALUE, Value);
}

URHO3D_EVENT(E_ITEMSELECTED, ItemSelected)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_SELECTION, Selection);
}

URHO3D_EVENT(E_ITEMDESELECTED, ItemDeselected)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_SELECTION, Selection);
}

// Tells that the selection differs but not how, so a handler has to ask the element for the
// current one.
URHO3D_EVENT(E_SELECTIONCHANGED, SelectionChanged)
{
    URHO3D_PARAM(P_ELEMENT, Element);
}

URHO3D_EVENT(E_ITEMCLICKED, ItemClicked)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_ITEM, Item);
    URHO3D_PARAM(P_SELECTION, Selection);
    URHO3D_PARAM(P_BUTTON, Button);
    URHO3D_PARAM(P_BUTTONS, Buttons);
    URHO3D_PARAM(P_QUALIFIERS, Qualifiers);
}

// Has no P_BUTTONS or P_QUALIFIERS, so a handler shared with ItemClicked can't count on them here.
URHO3D_EVENT(E_ITEMDOUBLECLICKED, ItemDoubleClicked)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_ITEM, Item);
    URHO3D_PARAM(P_SELECTION, Selection);
    URHO3D_PARAM(P_BUTTON, Button);
}

URHO3D_EVENT(E_LAYOUTUPDATED, LayoutUpdated)
{
    URHO3D_PARAM(P_ELEMENT, Element);
}

// P_WIDTH and P_HEIGHT are the new size, P_DX and P_DY the change: growing from 100 to 120 wide
// gives 120 and 20.
URHO3D_EVENT(E_RESIZED, Resized)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_WIDTH, Width);
    URHO3D_PARAM(P_HEIGHT, Height);
    URHO3D_PARAM(P_DX, DX);
    URHO3D_PARAM(P_DY, DY);
}

URHO3D_EVENT(E_POSITIONED, Positioned)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
}

URHO3D_EVENT(E_VISIBLECHANGED, VisibleChanged)
{
    URHO3D_PARAM(P_ELEMENT, Element);
    URHO3D_PARAM(P_VISIBLE, Visible);
}

/// Sent by a file selector when OK or Cancel is chosen.
URHO3D_EVENT(E_FILESELECTED, FileSelected)
{
    URHO3D_PARAM(P_FILENAME, FileName);
    URHO3D_PARAM(P_FILTER, Filter);
    // Has to be tested before the file name is used, since the event is sent for Cancel too.
    URHO3D_PARAM(P_OK, OK);
}

}
