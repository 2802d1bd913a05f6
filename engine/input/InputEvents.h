/*
 * Defines the vocabulary that Input shares with its listeners: the mouse modes, the input events
 * with their parameters, and the constants those parameters are compared against. A listener
 * subscribes to an event and reads its parameters, or polls Input with the same constants. Mouse
 * buttons, qualifiers and hat directions are bit flags that combine with |, while keys, scancodes,
 * controller buttons and controller axes are plain numbers that do not. The constants are static,
 * so each source file that includes the header gets its own copy and the linker sees no
 * duplicates.
 */
#pragma once

#include "engine/core/Object.h"

#include <SDL_gamecontroller.h>
#include <SDL_joystick.h>
#include <SDL_keycode.h>
#include <SDL_scancode.h>

namespace Urho3D
{

// How the cursor is treated; passed to Input::SetMouseMode and returned by GetMouseMode.
enum MouseMode
{
    // Input starts in this mode, through the initialiser of its mouseMode_ member.
    MM_ABSOLUTE = 0,
    MM_RELATIVE,
    MM_WRAP,
    MM_FREE,
    // Comes last, so its value 4 lies just past the four usable modes 0 to 3. A new mode belongs
    // above it to keep that true.
    MM_INVALID
};

// Has no parameters, so a listener that wants input state has to ask Input for it.
URHO3D_EVENT(E_INPUTBEGIN, InputBegin)
{
}

URHO3D_EVENT(E_INPUTEND, InputEnd)
{
}

// Each event's braces scope its parameter names, which is why P_BUTTON and P_BUTTONS can be
// declared again by later events without clashing.
URHO3D_EVENT(E_MOUSEBUTTONDOWN, MouseButtonDown)
{
    // The single MOUSEB_* flag that changed, whereas Buttons is a mask of the buttons held. With
    // left and right held the mask is 1 | 4 = 5, so test it with & and not with ==.
    URHO3D_PARAM(P_BUTTON, Button);
    URHO3D_PARAM(P_BUTTONS, Buttons);
    URHO3D_PARAM(P_QUALIFIERS, Qualifiers);
}

URHO3D_EVENT(E_MOUSEBUTTONUP, MouseButtonUp)
{
    URHO3D_PARAM(P_BUTTON, Button);
    URHO3D_PARAM(P_BUTTONS, Buttons);
    URHO3D_PARAM(P_QUALIFIERS, Qualifiers);
}

URHO3D_EVENT(E_MOUSEMOVE, MouseMove)
{
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
    // Motion is carried beside the position because the two are separate inputs to
    // Input::MoveMouse; a listener should not derive one by subtracting successive positions.
    URHO3D_PARAM(P_DX, DX);
    URHO3D_PARAM(P_DY, DY);
    URHO3D_PARAM(P_BUTTONS, Buttons);
    URHO3D_PARAM(P_QUALIFIERS, Qualifiers);
}

URHO3D_EVENT(E_MOUSEWHEEL, MouseWheel)
{
    URHO3D_PARAM(P_WHEEL, Wheel);
    URHO3D_PARAM(P_BUTTONS, Buttons);
    URHO3D_PARAM(P_QUALIFIERS, Qualifiers);
}

// Carries both identities of the key: Key depends on the keyboard layout, Scancode on the physical
// position. Text entry belongs to E_TEXTINPUT instead.
URHO3D_EVENT(E_KEYDOWN, KeyDown)
{
    URHO3D_PARAM(P_KEY, Key);
    URHO3D_PARAM(P_SCANCODE, Scancode);
    URHO3D_PARAM(P_BUTTONS, Buttons);
    URHO3D_PARAM(P_QUALIFIERS, Qualifiers);
    // Tells keyboard auto-repeat from the first press. An action that must happen once per press
    // has to check it; E_KEYUP has no counterpart because a release does not repeat.
    URHO3D_PARAM(P_REPEAT, Repeat);
}

URHO3D_EVENT(E_KEYUP, KeyUp)
{
    URHO3D_PARAM(P_KEY, Key);
    URHO3D_PARAM(P_SCANCODE, Scancode);
    URHO3D_PARAM(P_BUTTONS, Buttons);
    URHO3D_PARAM(P_QUALIFIERS, Qualifiers);
}

// Carries the characters produced rather than a key. Shift and A on a US layout give the text "A"
// here, while the key event holds KEY_A, whose value is the lower-case letter.
URHO3D_EVENT(E_TEXTINPUT, TextInput)
{
    URHO3D_PARAM(P_TEXT, Text);
}

// JoystickID is the id to pass to Input::GetJoystick, not an index for GetJoystickByIndex. Ids
// also cover screen joysticks, which share the same list.
URHO3D_EVENT(E_JOYSTICKCONNECTED, JoystickConnected)
{
    URHO3D_PARAM(P_JOYSTICKID, JoystickID);
}

URHO3D_EVENT(E_JOYSTICKDISCONNECTED, JoystickDisconnected)
{
    URHO3D_PARAM(P_JOYSTICKID, JoystickID);
}

URHO3D_EVENT(E_JOYSTICKBUTTONDOWN, JoystickButtonDown)
{
    URHO3D_PARAM(P_JOYSTICKID, JoystickID);
    // A zero-based index into the joystick's buttons, not a MOUSEB_* style flag. It matches
    // CONTROLLER_BUTTON_* only when the joystick's IsController() is true.
    URHO3D_PARAM(P_BUTTON, Button);
}

URHO3D_EVENT(E_JOYSTICKBUTTONUP, JoystickButtonUp)
{
    URHO3D_PARAM(P_JOYSTICKID, JoystickID);
    URHO3D_PARAM(P_BUTTON, Button);
}

URHO3D_EVENT(E_JOYSTICKAXISMOVE, JoystickAxisMove)
{
    URHO3D_PARAM(P_JOYSTICKID, JoystickID);
    URHO3D_PARAM(P_AXIS, Axis);
    // On the scale of JoystickState::GetAxisPosition, -1 to 1 with 0 at the centre.
    URHO3D_PARAM(P_POSITION, Position);
}

URHO3D_EVENT(E_JOYSTICKHATMOVE, JoystickHatMove)
{
    URHO3D_PARAM(P_JOYSTICKID, JoystickID);
    URHO3D_PARAM(P_HAT, Hat);
    // A combination of HAT_* flags, so a diagonal has two bits set.
    URHO3D_PARAM(P_POSITION, Position);
}

URHO3D_EVENT(E_TOUCHBEGIN, TouchBegin)
{
    // The engine's own touch id, as taken by Input::GetTouchByID. SDL's finger id is a different
    // number, which Input maps to this one in fingerTouchIDs_.
    URHO3D_PARAM(P_TOUCHID, TouchID);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
    URHO3D_PARAM(P_PRESSURE, Pressure);
}

// Has the final position but no pressure, as the finger has left the surface. Reading X and Y here
// avoids a lookup by id, which gives null once the finger is no longer down.
URHO3D_EVENT(E_TOUCHEND, TouchEnd)
{
    URHO3D_PARAM(P_TOUCHID, TouchID);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
}

URHO3D_EVENT(E_TOUCHMOVE, TouchMove)
{
    URHO3D_PARAM(P_TOUCHID, TouchID);
    URHO3D_PARAM(P_X, X);
    URHO3D_PARAM(P_Y, Y);
    URHO3D_PARAM(P_DX, DX);
    URHO3D_PARAM(P_DY, DY);
    URHO3D_PARAM(P_PRESSURE, Pressure);
}

/// Sent when the window gains or loses the input focus, or is minimised or restored.
URHO3D_EVENT(E_INPUTFOCUS, InputFocus)
{
    // Separate from Minimized because a window can lose the focus and still be on screen.
    URHO3D_PARAM(P_FOCUS, Focus);
    URHO3D_PARAM(P_MINIMIZED, Minimized);
}

URHO3D_EVENT(E_MOUSEVISIBLECHANGED, MouseVisibleChanged)
{
    URHO3D_PARAM(P_VISIBLE, Visible);
}

URHO3D_EVENT(E_MOUSEMODECHANGED, MouseModeChanged)
{
    URHO3D_PARAM(P_MODE, Mode);
    // Sent along with the mode because the mode alone does not settle it: a hidden mouse also
    // counts as locked, as Input::IsMouseLocked describes.
    URHO3D_PARAM(P_MOUSELOCKED, MouseLocked);
}

// One bit per button, in the order of SDL's button numbers: number n becomes 1 << (n - 1), so
// SDL's right button, 3, gives 1 << 2 = 4.
static const int MOUSEB_LEFT = 1;
static const int MOUSEB_MIDDLE = 2;
static const int MOUSEB_RIGHT = 4;
static const int MOUSEB_X1 = 8;
static const int MOUSEB_X2 = 16;

// Flags do not tell left from right; code that cares about the side must test KEY_LSHIFT or
// KEY_RSHIFT and the like.
static const int QUAL_SHIFT = 1;
static const int QUAL_CTRL = 2;
static const int QUAL_ALT = 4;
// A bit of its own, not the union of the others. Shift, Ctrl and Alt together make 7, and 7 & 8 is
// 0, so masking held qualifiers with it does not detect them.
static const int QUAL_ANY = 8;

// SDL's centre value is 0, so test it with ==; masking with it gives 0 for any position. Up and
// right together are 1 | 2 = 3.
static const int HAT_CENTER = SDL_HAT_CENTERED;
static const int HAT_UP = SDL_HAT_UP;
static const int HAT_RIGHT = SDL_HAT_RIGHT;
static const int HAT_DOWN = SDL_HAT_DOWN;
static const int HAT_LEFT = SDL_HAT_LEFT;

// Key codes are SDL's, so key event values compare directly against them.
static const int KEY_A = SDLK_a;
// Letter codes are the lower-case characters: KEY_B is 'b', 98, and not 'B', 66. Holding Shift
// leaves the code unchanged and shows up in the qualifiers.
static const int KEY_B = SDLK_b;
static const int KEY_C = SDLK_c;
static const int KEY_D = SDLK_d;
static const int KEY_E = SDLK_e;
static const int KEY_F = SDLK_f;
static const int KEY_G = SDLK_g;
static const int KEY_H = SDLK_h;
static const int KEY_I = SDLK_i;
static const int KEY_J = SDLK_j;
static const int KEY_K = SDLK_k;
static const int KEY_L = SDLK_l;
static const int KEY_M = SDLK_m;
static const int KEY_N = SDLK_n;
static const int KEY_O = SDLK_o;
static const int KEY_P = SDLK_p;
static const int KEY_Q = SDLK_q;
static const int KEY_R = SDLK_r;
static const int KEY_S = SDLK_s;
static const int KEY_T = SDLK_t;
static const int KEY_U = SDLK_u;
static const int KEY_V = SDLK_v;
static const int KEY_W = SDLK_w;
static const int KEY_X = SDLK_x;
static const int KEY_Y = SDLK_y;
static const int KEY_Z = SDLK_z;
// Digits are their characters, 48 to 57, so key - KEY_0 gives the digit. The keypad and the
// scancodes are ordered differently.
static const int KEY_0 = SDLK_0;
static const int KEY_1 = SDLK_1;
static const int KEY_2 = SDLK_2;
static const int KEY_3 = SDLK_3;
static const int KEY_4 = SDLK_4;
static const int KEY_5 = SDLK_5;
static const int KEY_6 = SDLK_6;
static const int KEY_7 = SDLK_7;
static const int KEY_8 = SDLK_8;
static const int KEY_9 = SDLK_9;
// Zero in SDL, and also the value JoystickState stores for a button without a key binding, so an
// unrecognised binding name ends up the same as none.
static const int KEY_UNKNOWN = SDLK_UNKNOWN;
static const int KEY_BACKSPACE = SDLK_BACKSPACE;
static const int KEY_TAB = SDLK_TAB;
// The main Return, Return2 and keypad Enter have distinct codes; a handler meant for any of them
// must test each.
static const int KEY_RETURN = SDLK_RETURN;
static const int KEY_RETURN2 = SDLK_RETURN2;
static const int KEY_KP_ENTER = SDLK_KP_ENTER;
static const int KEY_ESCAPE = SDLK_ESCAPE;
static const int KEY_SPACE = SDLK_SPACE;
static const int KEY_PAUSE = SDLK_PAUSE;
// Keys without a character use their scancode with bit 30 set: Caps Lock is 57 + 1073741824 =
// 1073741881. Such values are far too sparse to index an array, which suits the sets Input keeps
// held keys in.
static const int KEY_CAPSLOCK = SDLK_CAPSLOCK;
static const int KEY_PAGEUP = SDLK_PAGEUP;
static const int KEY_PAGEDOWN = SDLK_PAGEDOWN;
static const int KEY_END = SDLK_END;
static const int KEY_HOME = SDLK_HOME;
static const int KEY_LEFT = SDLK_LEFT;
static const int KEY_UP = SDLK_UP;
static const int KEY_RIGHT = SDLK_RIGHT;
static const int KEY_DOWN = SDLK_DOWN;
static const int KEY_SELECT = SDLK_SELECT;
static const int KEY_PRINTSCREEN = SDLK_PRINTSCREEN;
static const int KEY_INSERT = SDLK_INSERT;
// A character code, 127, unlike Insert and the other navigation keys around it.
static const int KEY_DELETE = SDLK_DELETE;
// The Windows or Command key. It has no QUAL_* flag, so it has to be tested as a key.
static const int KEY_LGUI = SDLK_LGUI;
static const int KEY_RGUI = SDLK_RGUI;
static const int KEY_APPLICATION = SDLK_APPLICATION;
// Built from scancodes, where keypad 1 to 9 are 89 to 97 and 0 is 98. So key - KEY_KP_1 + 1 works
// for 1 to 9 only, and 0 needs its own case.
static const int KEY_KP_0 = SDLK_KP_0;
static const int KEY_KP_1 = SDLK_KP_1;
static const int KEY_KP_2 = SDLK_KP_2;
static const int KEY_KP_3 = SDLK_KP_3;
static const int KEY_KP_4 = SDLK_KP_4;
static const int KEY_KP_5 = SDLK_KP_5;
static const int KEY_KP_6 = SDLK_KP_6;
static const int KEY_KP_7 = SDLK_KP_7;
static const int KEY_KP_8 = SDLK_KP_8;
static const int KEY_KP_9 = SDLK_KP_9;
static const int KEY_KP_MULTIPLY = SDLK_KP_MULTIPLY;
static const int KEY_KP_PLUS = SDLK_KP_PLUS;
static const int KEY_KP_MINUS = SDLK_KP_MINUS;
static const int KEY_KP_PERIOD = SDLK_KP_PERIOD;
static const int KEY_KP_DIVIDE = SDLK_KP_DIVIDE;
static const int KEY_F1 = SDLK_F1;
static const int KEY_F2 = SDLK_F2;
static const int KEY_F3 = SDLK_F3;
static const int KEY_F4 = SDLK_F4;
static const int KEY_F5 = SDLK_F5;
static const int KEY_F6 = SDLK_F6;
static const int KEY_F7 = SDLK_F7;
static const int KEY_F8 = SDLK_F8;
static const int KEY_F9 = SDLK_F9;
static const int KEY_F10 = SDLK_F10;
static const int KEY_F11 = SDLK_F11;
static const int KEY_F12 = SDLK_F12;
// Does not follow KEY_F12 numerically: F1 to F12 use scancodes 58 to 69 and F13 starts at 104, so
// a loop from F1 to F24 would pass through unrelated keys.
static const int KEY_F13 = SDLK_F13;
static const int KEY_F14 = SDLK_F14;
static const int KEY_F15 = SDLK_F15;
static const int KEY_F16 = SDLK_F16;
static const int KEY_F17 = SDLK_F17;
static const int KEY_F18 = SDLK_F18;
static const int KEY_F19 = SDLK_F19;
static const int KEY_F20 = SDLK_F20;
static const int KEY_F21 = SDLK_F21;
static const int KEY_F22 = SDLK_F22;
static const int KEY_F23 = SDLK_F23;
static const int KEY_F24 = SDLK_F24;
static const int KEY_NUMLOCKCLEAR = SDLK_NUMLOCKCLEAR;
static const int KEY_SCROLLLOCK = SDLK_SCROLLLOCK;
static const int KEY_LSHIFT = SDLK_LSHIFT;
static const int KEY_RSHIFT = SDLK_RSHIFT;
static const int KEY_LCTRL = SDLK_LCTRL;
static const int KEY_RCTRL = SDLK_RCTRL;
static const int KEY_LALT = SDLK_LALT;
static const int KEY_RALT = SDLK_RALT;
static const int KEY_COMMA = SDLK_COMMA;
static const int KEY_MINUS = SDLK_MINUS;
static const int KEY_PERIOD = SDLK_PERIOD;
static const int KEY_SLASH = SDLK_SLASH;
static const int KEY_SEMICOLON = SDLK_SEMICOLON;
static const int KEY_EQUALS = SDLK_EQUALS;
static const int KEY_LEFTBRACKET = SDLK_LEFTBRACKET;
static const int KEY_RIGHTBRACKET = SDLK_RIGHTBRACKET;
static const int KEY_BACKSLASH = SDLK_BACKSLASH;
static const int KEY_BACKQUOTE = SDLK_BACKQUOTE;
// The single quote character, 39.
static const int KEY_QUOTE = SDLK_QUOTE;

// Scancodes name a physical position by its US label. On a French AZERTY keyboard the key at
// SCANCODE_Q types "a" and reports KEY_A, so use scancodes for movement keys and key codes for
// labelled shortcuts.
static const int SCANCODE_A = SDL_SCANCODE_A;
static const int SCANCODE_B = SDL_SCANCODE_B;
static const int SCANCODE_C = SDL_SCANCODE_C;
static const int SCANCODE_D = SDL_SCANCODE_D;
static const int SCANCODE_E = SDL_SCANCODE_E;
static const int SCANCODE_F = SDL_SCANCODE_F;
static const int SCANCODE_G = SDL_SCANCODE_G;
static const int SCANCODE_H = SDL_SCANCODE_H;
static const int SCANCODE_I = SDL_SCANCODE_I;
static const int SCANCODE_J = SDL_SCANCODE_J;
static const int SCANCODE_K = SDL_SCANCODE_K;
static const int SCANCODE_L = SDL_SCANCODE_L;
static const int SCANCODE_M = SDL_SCANCODE_M;
static const int SCANCODE_N = SDL_SCANCODE_N;
static const int SCANCODE_O = SDL_SCANCODE_O;
static const int SCANCODE_P = SDL_SCANCODE_P;
static const int SCANCODE_Q = SDL_SCANCODE_Q;
static const int SCANCODE_R = SDL_SCANCODE_R;
static const int SCANCODE_S = SDL_SCANCODE_S;
static const int SCANCODE_T = SDL_SCANCODE_T;
static const int SCANCODE_U = SDL_SCANCODE_U;
static const int SCANCODE_V = SDL_SCANCODE_V;
static const int SCANCODE_W = SDL_SCANCODE_W;
static const int SCANCODE_X = SDL_SCANCODE_X;
static const int SCANCODE_Y = SDL_SCANCODE_Y;
static const int SCANCODE_Z = SDL_SCANCODE_Z;
// Follows 9 in SDL's numbering: 1 to 9 are 30 to 38 and 0 is 39, so subtracting SCANCODE_0 does
// not give the digit.
static const int SCANCODE_0 = SDL_SCANCODE_0;
static const int SCANCODE_1 = SDL_SCANCODE_1;
static const int SCANCODE_2 = SDL_SCANCODE_2;
static const int SCANCODE_3 = SDL_SCANCODE_3;
static const int SCANCODE_4 = SDL_SCANCODE_4;
static const int SCANCODE_5 = SDL_SCANCODE_5;
static const int SCANCODE_6 = SDL_SCANCODE_6;
static const int SCANCODE_7 = SDL_SCANCODE_7;
static const int SCANCODE_8 = SDL_SCANCODE_8;
static const int SCANCODE_9 = SDL_SCANCODE_9;
static const int SCANCODE_UNKNOWN = SDL_SCANCODE_UNKNOWN;
static const int SCANCODE_RETURN = SDL_SCANCODE_RETURN;
static const int SCANCODE_ESCAPE = SDL_SCANCODE_ESCAPE;
static const int SCANCODE_BACKSPACE = SDL_SCANCODE_BACKSPACE;
static const int SCANCODE_TAB = SDL_SCANCODE_TAB;
static const int SCANCODE_SPACE = SDL_SCANCODE_SPACE;
static const int SCANCODE_MINUS = SDL_SCANCODE_MINUS;
static const int SCANCODE_EQUALS = SDL_SCANCODE_EQUALS;
static const int SCANCODE_LEFTBRACKET = SDL_SCANCODE_LEFTBRACKET;
static const int SCANCODE_RIGHTBRACKET = SDL_SCANCODE_RIGHTBRACKET;
static const int SCANCODE_BACKSLASH = SDL_SCANCODE_BACKSLASH;
static const int SCANCODE_SEMICOLON = SDL_SCANCODE_SEMICOLON;
// On a US layout this position gives KEY_QUOTE, and SCANCODE_GRAVE gives KEY_BACKQUOTE; the two
// families name these keys differently.
static const int SCANCODE_APOSTROPHE = SDL_SCANCODE_APOSTROPHE;
static const int SCANCODE_GRAVE = SDL_SCANCODE_GRAVE;
static const int SCANCODE_COMMA = SDL_SCANCODE_COMMA;
static const int SCANCODE_PERIOD = SDL_SCANCODE_PERIOD;
static const int SCANCODE_SLASH = SDL_SCANCODE_SLASH;
static const int SCANCODE_CAPSLOCK = SDL_SCANCODE_CAPSLOCK;
static const int SCANCODE_F1 = SDL_SCANCODE_F1;
static const int SCANCODE_F2 = SDL_SCANCODE_F2;
static const int SCANCODE_F3 = SDL_SCANCODE_F3;
static const int SCANCODE_F4 = SDL_SCANCODE_F4;
static const int SCANCODE_F5 = SDL_SCANCODE_F5;
static const int SCANCODE_F6 = SDL_SCANCODE_F6;
static const int SCANCODE_F7 = SDL_SCANCODE_F7;
static const int SCANCODE_F8 = SDL_SCANCODE_F8;
static const int SCANCODE_F9 = SDL_SCANCODE_F9;
static const int SCANCODE_F10 = SDL_SCANCODE_F10;
static const int SCANCODE_F11 = SDL_SCANCODE_F11;
static const int SCANCODE_F12 = SDL_SCANCODE_F12;
static const int SCANCODE_PRINTSCREEN = SDL_SCANCODE_PRINTSCREEN;
static const int SCANCODE_SCROLLLOCK = SDL_SCANCODE_SCROLLLOCK;
static const int SCANCODE_PAUSE = SDL_SCANCODE_PAUSE;
static const int SCANCODE_INSERT = SDL_SCANCODE_INSERT;
static const int SCANCODE_HOME = SDL_SCANCODE_HOME;
static const int SCANCODE_PAGEUP = SDL_SCANCODE_PAGEUP;
static const int SCANCODE_DELETE = SDL_SCANCODE_DELETE;
static const int SCANCODE_END = SDL_SCANCODE_END;
static const int SCANCODE_PAGEDOWN = SDL_SCANCODE_PAGEDOWN;
static const int SCANCODE_RIGHT = SDL_SCANCODE_RIGHT;
static const int SCANCODE_LEFT = SDL_SCANCODE_LEFT;
static const int SCANCODE_DOWN = SDL_SCANCODE_DOWN;
static const int SCANCODE_UP = SDL_SCANCODE_UP;
static const int SCANCODE_NUMLOCKCLEAR = SDL_SCANCODE_NUMLOCKCLEAR;
static const int SCANCODE_KP_DIVIDE = SDL_SCANCODE_KP_DIVIDE;
static const int SCANCODE_KP_MULTIPLY = SDL_SCANCODE_KP_MULTIPLY;
static const int SCANCODE_KP_MINUS = SDL_SCANCODE_KP_MINUS;
static const int SCANCODE_KP_PLUS = SDL_SCANCODE_KP_PLUS;
static const int SCANCODE_KP_ENTER = SDL_SCANCODE_KP_ENTER;
static const int SCANCODE_KP_1 = SDL_SCANCODE_KP_1;
static const int SCANCODE_KP_2 = SDL_SCANCODE_KP_2;
static const int SCANCODE_KP_3 = SDL_SCANCODE_KP_3;
static const int SCANCODE_KP_4 = SDL_SCANCODE_KP_4;
static const int SCANCODE_KP_5 = SDL_SCANCODE_KP_5;
static const int SCANCODE_KP_6 = SDL_SCANCODE_KP_6;
static const int SCANCODE_KP_7 = SDL_SCANCODE_KP_7;
static const int SCANCODE_KP_8 = SDL_SCANCODE_KP_8;
static const int SCANCODE_KP_9 = SDL_SCANCODE_KP_9;
static const int SCANCODE_KP_0 = SDL_SCANCODE_KP_0;
static const int SCANCODE_KP_PERIOD = SDL_SCANCODE_KP_PERIOD;
static const int SCANCODE_SELECT = SDL_SCANCODE_SELECT;
static const int SCANCODE_LCTRL = SDL_SCANCODE_LCTRL;
static const int SCANCODE_LSHIFT = SDL_SCANCODE_LSHIFT;
static const int SCANCODE_LALT = SDL_SCANCODE_LALT;
static const int SCANCODE_LGUI = SDL_SCANCODE_LGUI;
static const int SCANCODE_RCTRL = SDL_SCANCODE_RCTRL;
static const int SCANCODE_RSHIFT = SDL_SCANCODE_RSHIFT;
static const int SCANCODE_RALT = SDL_SCANCODE_RALT;
static const int SCANCODE_RGUI = SDL_SCANCODE_RGUI;

// Indices counted from 0, not flags: B is 1, X is 2 and Y is 3, so B | X would read as Y.
static const int CONTROLLER_BUTTON_A = SDL_CONTROLLER_BUTTON_A;
static const int CONTROLLER_BUTTON_B = SDL_CONTROLLER_BUTTON_B;
static const int CONTROLLER_BUTTON_X = SDL_CONTROLLER_BUTTON_X;
static const int CONTROLLER_BUTTON_Y = SDL_CONTROLLER_BUTTON_Y;
static const int CONTROLLER_BUTTON_BACK = SDL_CONTROLLER_BUTTON_BACK;
static const int CONTROLLER_BUTTON_GUIDE = SDL_CONTROLLER_BUTTON_GUIDE;
static const int CONTROLLER_BUTTON_START = SDL_CONTROLLER_BUTTON_START;
static const int CONTROLLER_BUTTON_LEFTSTICK = SDL_CONTROLLER_BUTTON_LEFTSTICK;
static const int CONTROLLER_BUTTON_RIGHTSTICK = SDL_CONTROLLER_BUTTON_RIGHTSTICK;
static const int CONTROLLER_BUTTON_LEFTSHOULDER = SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
static const int CONTROLLER_BUTTON_RIGHTSHOULDER = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
// On a game controller SDL reports the D-pad as four buttons, so these are read as buttons and not
// through HAT_*.
static const int CONTROLLER_BUTTON_DPAD_UP = SDL_CONTROLLER_BUTTON_DPAD_UP;
static const int CONTROLLER_BUTTON_DPAD_DOWN = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
static const int CONTROLLER_BUTTON_DPAD_LEFT = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
static const int CONTROLLER_BUTTON_DPAD_RIGHT = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;

static const int CONTROLLER_AXIS_LEFTX = SDL_CONTROLLER_AXIS_LEFTX;
// SDL's vertical stick axes grow downwards, so pushing the stick up gives a negative position.
static const int CONTROLLER_AXIS_LEFTY = SDL_CONTROLLER_AXIS_LEFTY;
static const int CONTROLLER_AXIS_RIGHTX = SDL_CONTROLLER_AXIS_RIGHTX;
static const int CONTROLLER_AXIS_RIGHTY = SDL_CONTROLLER_AXIS_RIGHTY;
// Triggers rest at 0 and move only towards the positive end, unlike the sticks, which go both ways
// from the centre.
static const int CONTROLLER_AXIS_TRIGGERLEFT = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
static const int CONTROLLER_AXIS_TRIGGERRIGHT = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;

}
