/*
 * Turns SDL's event queue into input state that can be polled and into engine events. The
 * begin-frame event calls Update, which clears the per-frame presses and deltas and then hands
 * each queued SDL event to HandleSDLEvent. From there small setters change the state first and
 * send the engine event afterwards, so a handler that polls sees the new state. Under touch
 * emulation the left mouse button also feeds the touch methods, and bound screen joystick buttons
 * feed the key and mouse setters. Physical and screen joysticks share one list and are told apart
 * by IsScreenJoystick.
 */
#include "engine/input/Input.h"

#include "engine/core/Context.h"
#include "engine/core/CoreEvents.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/engine/EngineEvents.h"
#include "engine/engine/EngineModule.h"
#include "engine/graphics/Graphics.h"
#include "engine/io/Log.h"
#include "engine/math/MathDefs.h"
#include "engine/resource/XMLFile.h"
#include "engine/ui/UI.h"

#include <SDL.h>

#include <algorithm>
#include <climits>

namespace Urho3D
{

const StringHash VAR_SCREEN_JOYSTICK_ID("VAR_SCREEN_JOYSTICK_ID");

namespace
{

/// The finger the left mouse button plays under touch emulation; SDL's own finger ids are never negative.
const long long EMULATED_FINGER = -1;

/// Names a screen joystick layout uses for keys that SDL names differently ("Left Shift").
const std::pair<const char*, int> BINDING_KEY_NAMES[] = {{"LSHIFT", KEY_LSHIFT}, {"RSHIFT", KEY_RSHIFT},
    {"LCTRL", KEY_LCTRL}, {"RCTRL", KEY_RCTRL}, {"LALT", KEY_LALT}, {"RALT", KEY_RALT}, {"LGUI", KEY_LGUI},
    {"RGUI", KEY_RGUI}, {"ENTER", KEY_RETURN}, {"ESC", KEY_ESCAPE}, {"PAGEUP", KEY_PAGEUP},
    {"PAGEDOWN", KEY_PAGEDOWN}};

float AxisToFloat(Sint16 value)
{
    return Clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

}

// If SDL's events fail to start, the constructor returns before subscribing and initialized_ stays
// false, so no frame calls Update. A joystick failure costs only the joysticks. sdlSubsystems_
// records which requests succeeded, because the destructor must undo just those.
Input::Input(Context* context) :
    Object(context),
    nextScreenJoystickID_(INT_MAX)
{
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
    {
        URHO3D_LOGERROR(String("Could not initialize SDL events: ") + SDL_GetError());
        return;
    }
    sdlSubsystems_ = SDL_INIT_EVENTS;
    // A machine without joystick support still has a keyboard and mouse.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0)
        sdlSubsystems_ |= SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
    else
        URHO3D_LOGWARNING(String("Could not initialize SDL joysticks: ") + SDL_GetError());
    initialized_ = true;

    // Devices present before SDL started may have been announced to an earlier Input already.
    if (sdlSubsystems_ & SDL_INIT_JOYSTICK)
    {
        // SDL may also queue an added event for the same device; OpenJoystick ignores an id it
        // already holds, so the device is not listed twice.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            OpenJoystick(i);
    }

    if (SDL_Window* window = GetWindow())
    {
        // The window may have gained focus before this object existed, so the starting state is
        // read from its flags. focus_ must be set before ApplyMouseMode, which does nothing
        // without it.
        focus_ = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
        minimized_ = (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
        SDL_ShowCursor(mouseVisible_ ? SDL_ENABLE : SDL_DISABLE);
        ApplyMouseMode();
    }

    SubscribeToEvent(E_BEGINFRAME, URHO3D_HANDLER(Input, HandleBeginFrame));
}

Input::~Input()
{
    // Joysticks die with SDL's joystick subsystem; only close what is still ours to close.
    if (SDL_WasInit(SDL_INIT_JOYSTICK))
    {
        for (const std::unique_ptr<JoystickState>& joystick : joysticks_)
        {
            // A controller owns the joystick handle taken from it, so closing the controller is
            // enough and closing joystick_ as well would release it twice. A state with neither
            // handle is skipped.
            if (joystick->controller_)
                SDL_GameControllerClose(joystick->controller_);
            else if (joystick->joystick_)
                SDL_JoystickClose(joystick->joystick_);
        }
    }
    joysticks_.clear();
    // Undone call by call: SDL counts each request, and a joystick request also counts for events.
    if (sdlSubsystems_ & SDL_INIT_JOYSTICK)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    if (sdlSubsystems_ & SDL_INIT_EVENTS)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

SDL_Window* Input::GetWindow() const
{
    Graphics* graphics = GetSubsystem<Graphics>();
    return graphics ? graphics->GetWindow() : nullptr;
}

void Input::HandleBeginFrame(StringHash, VariantMap&)
{
    Update();
}

// Last frame's presses and deltas are cleared before the queue is read, so what arrives in this
// poll stays visible for the rest of the frame. Held keys and buttons are left alone here, since
// they last until their release or a loss of focus.
void Input::Update()
{
    if (!initialized_)
        return;

    keyPress_.clear();
    scancodePress_.clear();
    mouseButtonPress_ = 0;
    mouseMove_ = IntVector2();
    mouseMoveWheel_ = 0;
    for (const std::unique_ptr<JoystickState>& joystick : joysticks_)
        std::fill(joystick->buttonPress_.begin(), joystick->buttonPress_.end(), false);
    for (TouchState& touch : touches_)
    {
        // The position at the start of the frame is the base from which MoveTouch measures delta_.
        touch.lastPosition_ = touch.position_;
        touch.delta_ = IntVector2();
    }

    // Handlers of E_INPUTBEGIN find the old presses already cleared; handlers of E_INPUTEND run
    // once the queue is empty and see the state of the whole poll.
    SendEvent(E_INPUTBEGIN);
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleSDLEvent(event);
    SendEvent(E_INPUTEND);
}

void Input::HandleSDLEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        SetKey(event.key.keysym.sym, event.key.keysym.scancode, event.type == SDL_KEYDOWN, event.key.repeat != 0);
        break;

    case SDL_TEXTINPUT:
    {
        VariantMap& eventData = GetEventDataMap();
        eventData[TextInput::P_TEXT] = String(event.text.text);
        SendEvent(E_TEXTINPUT, eventData);
        break;
    }

    // SDL also reports fingers as mouse events; those are handled as touches only.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button >= 1 && event.button.button <= 5)
        {
            // SDL numbers the buttons from 1, while the engine keeps one bit for each: button 3
            // becomes 1 << 2 = 4.
            const int button = 1 << (event.button.button - 1);
            // Set before the touch calls below, which use it as the emulated finger's position.
            mousePosition_ = IntVector2(event.button.x, event.button.y);
            SetMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
            if (touchEmulation_ && button == MOUSEB_LEFT)
            {
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    BeginTouch(EMULATED_FINGER, mousePosition_, 1.0f);
                else
                    EndTouch(EMULATED_FINGER, mousePosition_);
            }
        }
        break;

    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID)
        {
            MoveMouse(IntVector2(event.motion.x, event.motion.y), IntVector2(event.motion.xrel, event.motion.yrel));
            // The emulated finger is down only while the left button is, so hovering moves the
            // mouse but no touch.
            if (touchEmulation_ && (mouseButtonDown_ & MOUSEB_LEFT))
                MoveTouch(EMULATED_FINGER, mousePosition_, 1.0f);
        }
        break;

    case SDL_MOUSEWHEEL:
        if (event.wheel.which != SDL_TOUCH_MOUSEID)
        {
            // A flipped direction means the system reports the wheel with the opposite sign;
            // negating it gives the same sign under both settings. Steps add up in mouseMoveWheel_
            // over the frame, while each event carries just its own.
            const int wheel = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            mouseMoveWheel_ += wheel;
            VariantMap& eventData = GetEventDataMap();
            eventData[MouseWheel::P_WHEEL] = wheel;
            eventData[MouseWheel::P_BUTTONS] = mouseButtonDown_;
            eventData[MouseWheel::P_QUALIFIERS] = GetQualifiers();
            SendEvent(E_MOUSEWHEEL, eventData);
        }
        break;

    case SDL_FINGERDOWN:
        BeginTouch(event.tfinger.fingerId, TouchToPixels(event.tfinger.windowID, event.tfinger.x, event.tfinger.y),
            event.tfinger.pressure);
        break;
    case SDL_FINGERMOTION:
        MoveTouch(event.tfinger.fingerId, TouchToPixels(event.tfinger.windowID, event.tfinger.x, event.tfinger.y),
            event.tfinger.pressure);
        break;
    case SDL_FINGERUP:
        EndTouch(event.tfinger.fingerId, TouchToPixels(event.tfinger.windowID, event.tfinger.x, event.tfinger.y));
        break;

    // Here the field named which is a device index, but in the removed event below it is the
    // instance id, the number the states are stored under.
    case SDL_JOYDEVICEADDED:
        OpenJoystick(event.jdevice.which);
        break;
    case SDL_JOYDEVICEREMOVED:
        CloseJoystick(event.jdevice.which);
        break;

    // A game controller reports through its controller events, in its standard button and axis layout.
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    {
        // SDL sends raw joystick events for a game controller too, so without the IsController
        // test one press would be reported twice. An id with no open state is ignored.
        JoystickState* joystick = GetJoystick(event.jbutton.which);
        if (joystick && !joystick->IsController())
            SetJoystickButton(*joystick, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
        break;
    }
    case SDL_JOYAXISMOTION:
    {
        JoystickState* joystick = GetJoystick(event.jaxis.which);
        if (joystick && !joystick->IsController())
            SetJoystickAxis(*joystick, event.jaxis.axis, AxisToFloat(event.jaxis.value));
        break;
    }
    // SDL has no controller event for hats, so hat motion is taken from both kinds of device.
    case SDL_JOYHATMOTION:
        if (JoystickState* joystick = GetJoystick(event.jhat.which))
            SetJoystickHat(*joystick, event.jhat.hat, event.jhat.value);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    {
        JoystickState* joystick = GetJoystick(event.cbutton.which);
        if (joystick && joystick->IsController())
            SetJoystickButton(*joystick, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
    {
        JoystickState* joystick = GetJoystick(event.caxis.which);
        if (joystick && joystick->IsController())
            SetJoystickAxis(*joystick, event.caxis.axis, AxisToFloat(event.caxis.value));
        break;
    }

    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;

    case SDL_QUIT:
        SendEvent(E_EXITREQUESTED);
        break;

    default:
        break;
    }
}

// The local flag stays false when a message repeats what is already known, so E_INPUTFOCUS goes
// out only on a real change. It is sent last, when focus_, minimized_ and the held keys are up to
// date.
void Input::HandleWindowEvent(const SDL_WindowEvent& event)
{
    bool changed = false;
    switch (event.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        changed = !focus_;
        focus_ = true;
        // ApplyMouseMode returns early while focus_ is false, so a mode chosen in the background
        // takes effect here. The flag has to be set first.
        ApplyMouseMode();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        changed = focus_;
        focus_ = false;
        // The releases of keys held now go to another window and would never arrive.
        ResetHeldState();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        changed = !minimized_;
        minimized_ = true;
        ResetHeldState();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        changed = minimized_;
        minimized_ = false;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (Graphics* graphics = GetSubsystem<Graphics>())
            graphics->OnWindowResized();
        break;
    default:
        break;
    }
    if (changed)
    {
        VariantMap& eventData = GetEventDataMap();
        eventData[InputFocus::P_FOCUS] = focus_;
        eventData[InputFocus::P_MINIMIZED] = minimized_;
        SendEvent(E_INPUTFOCUS, eventData);
    }
}

// Clears the state without sending release events. Presses are cleared too, so a key pressed
// earlier in the same poll no longer shows as pressed.
void Input::ResetHeldState()
{
    keyDown_.clear();
    keyPress_.clear();
    scancodeDown_.clear();
    scancodePress_.clear();
    mouseButtonDown_ = 0;
    mouseButtonPress_ = 0;
    for (const std::unique_ptr<JoystickState>& joystick : joysticks_)
    {
        // Screen joysticks get their input from the SetScreenJoystick calls and not from SDL's
        // device events, so a change of window focus does not reset them.
        if (!joystick->IsScreenJoystick())
            joystick->Reset();
    }
}

// Serves both SDL key events and bound screen joystick buttons. A key already in keyDown_ counts
// as a repeat even if the caller says otherwise: E_KEYDOWN is sent again with P_REPEAT true, but
// keyPress_ gets no new entry, so holding a key counts as one press.
void Input::SetKey(int key, int scancode, bool down, bool repeat)
{
    if (down)
    {
        repeat = repeat || keyDown_.count(key) != 0;
        if (!repeat)
        {
            keyPress_.insert(key);
            scancodePress_.insert(scancode);
        }
        keyDown_.insert(key);
        scancodeDown_.insert(scancode);
    }
    else
    {
        keyDown_.erase(key);
        scancodeDown_.erase(scancode);
    }

    VariantMap& eventData = GetEventDataMap();
    eventData[KeyDown::P_KEY] = key;
    eventData[KeyDown::P_SCANCODE] = scancode;
    eventData[KeyDown::P_BUTTONS] = mouseButtonDown_;
    // Read after the sets were updated, so the event for pressing left shift already has
    // QUAL_SHIFT, and the one for releasing it does not unless right shift is still held.
    eventData[KeyDown::P_QUALIFIERS] = GetQualifiers();
    if (down)
        eventData[KeyDown::P_REPEAT] = repeat;
    SendEvent(down ? E_KEYDOWN : E_KEYUP, eventData);
}

void Input::SetMouseButton(int button, bool down)
{
    if (down)
    {
        // Must come before the next line, which sets the held bit. With left (1) held, pressing
        // right (4) adds 4 & ~1 = 4, while a second press of left adds 1 & ~1 = 0.
        mouseButtonPress_ |= button & ~mouseButtonDown_;
        mouseButtonDown_ |= button;
    }
    else
        mouseButtonDown_ &= ~button;

    VariantMap& eventData = GetEventDataMap();
    eventData[MouseButtonDown::P_BUTTON] = button;
    eventData[MouseButtonDown::P_BUTTONS] = mouseButtonDown_;
    eventData[MouseButtonDown::P_QUALIFIERS] = GetQualifiers();
    SendEvent(down ? E_MOUSEBUTTONDOWN : E_MOUSEBUTTONUP, eventData);
}

void Input::MoveMouse(const IntVector2& position, const IntVector2& delta)
{
    mousePosition_ = position;
    // The frame's motion adds up here, while each event carries its own step. The step is SDL's
    // relative motion and not a difference of positions, because in relative mode motion goes on
    // while the cursor stays put.
    mouseMove_ = mouseMove_ + delta;

    VariantMap& eventData = GetEventDataMap();
    eventData[MouseMove::P_X] = position.x_;
    eventData[MouseMove::P_Y] = position.y_;
    eventData[MouseMove::P_DX] = delta.x_;
    eventData[MouseMove::P_DY] = delta.y_;
    eventData[MouseMove::P_BUTTONS] = mouseButtonDown_;
    eventData[MouseMove::P_QUALIFIERS] = GetQualifiers();
    SendEvent(E_MOUSEMOVE, eventData);
}

// Worked out from the held keys on each call, so there is no separate modifier state to keep in
// step. Either the left or the right key is enough.
int Input::GetQualifiers() const
{
    int qualifiers = 0;
    if (GetKeyDown(KEY_LSHIFT) || GetKeyDown(KEY_RSHIFT))
        qualifiers |= QUAL_SHIFT;
    if (GetKeyDown(KEY_LCTRL) || GetKeyDown(KEY_RCTRL))
        qualifiers |= QUAL_CTRL;
    if (GetKeyDown(KEY_LALT) || GetKeyDown(KEY_RALT))
        qualifiers |= QUAL_ALT;
    return qualifiers;
}

// SDL gives finger positions as fractions of the window, so 0.25 across an 800 pixel window is
// 200. An unknown window id falls back on the main window, and with no window at all the size is 1
// by 1, which keeps the result near 0 or 1.
IntVector2 Input::TouchToPixels(Uint32 windowID, float x, float y) const
{
    SDL_Window* window = windowID ? SDL_GetWindowFromID(windowID) : nullptr;
    if (!window)
        window = GetWindow();
    int width = 1;
    int height = 1;
    if (window)
        SDL_GetWindowSize(window, &width, &height);
    return IntVector2(RoundToInt(x * static_cast<float>(width)), RoundToInt(y * static_cast<float>(height)));
}

void Input::BeginTouch(long long fingerID, const IntVector2& position, float pressure)
{
    // A finger that goes down again without having lifted ends its old touch first, so one finger
    // does not hold two touch ids.
    if (fingerTouchIDs_.count(fingerID))
        EndTouch(fingerID, position);

    // The lowest id no finger holds, so ids stay small and are reused.
    int touchID = 0;
    // With touches 0 and 2 down, the loop passes 0 and stops at 1.
    while (std::any_of(touches_.begin(), touches_.end(), [&](const TouchState& t) { return t.touchID_ == touchID; }))
        ++touchID;
    fingerTouchIDs_[fingerID] = touchID;

    TouchState touch;
    touch.touchID_ = touchID;
    // Equal at the start, so a new touch has no motion until its first move.
    touch.position_ = touch.lastPosition_ = position;
    touch.pressure_ = pressure;
    touches_.push_back(touch);

    VariantMap& eventData = GetEventDataMap();
    eventData[TouchBegin::P_TOUCHID] = touchID;
    eventData[TouchBegin::P_X] = position.x_;
    eventData[TouchBegin::P_Y] = position.y_;
    eventData[TouchBegin::P_PRESSURE] = pressure;
    SendEvent(E_TOUCHBEGIN, eventData);
}

void Input::MoveTouch(long long fingerID, const IntVector2& position, float pressure)
{
    auto found = fingerTouchIDs_.find(fingerID);
    if (found == fingerTouchIDs_.end())
        return;
    const int touchID = found->second;
    TouchState* touch = GetTouchByID(touchID);
    if (!touch)
        return;

    // Two measures of motion: the event gets the step since the previous move, while delta_ covers
    // the whole frame. A touch at x = 10 that moves to 14 and then 20 in one frame sends steps of
    // 4 and 6 and ends with delta_ 10.
    const IntVector2 step = position - touch->position_;
    touch->position_ = position;
    touch->delta_ = position - touch->lastPosition_;
    touch->pressure_ = pressure;

    VariantMap& eventData = GetEventDataMap();
    eventData[TouchMove::P_TOUCHID] = touchID;
    eventData[TouchMove::P_X] = position.x_;
    eventData[TouchMove::P_Y] = position.y_;
    eventData[TouchMove::P_DX] = step.x_;
    eventData[TouchMove::P_DY] = step.y_;
    eventData[TouchMove::P_PRESSURE] = pressure;
    SendEvent(E_TOUCHMOVE, eventData);
}

// The touch is removed before E_TOUCHEND is sent, so a handler must take the position from the
// event. A finger that is not down is ignored, which lets SetTouchEmulation call this without
// checking.
void Input::EndTouch(long long fingerID, const IntVector2& position)
{
    auto found = fingerTouchIDs_.find(fingerID);
    if (found == fingerTouchIDs_.end())
        return;
    // Copied out first, because erasing the entry makes the iterator invalid.
    const int touchID = found->second;
    fingerTouchIDs_.erase(found);
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(), [&](const TouchState& t) { return t.touchID_ == touchID; }),
        touches_.end());

    VariantMap& eventData = GetEventDataMap();
    eventData[TouchEnd::P_TOUCHID] = touchID;
    eventData[TouchEnd::P_X] = position.x_;
    eventData[TouchEnd::P_Y] = position.y_;
    SendEvent(E_TOUCHEND, eventData);
}

// The pointer leads into the touches_ vector, so use it only until the next touch begins or ends.
// An index can shift when an earlier touch ends; to follow one finger, use its touch id.
TouchState* Input::GetTouch(unsigned index) const
{
    return index < touches_.size() ? const_cast<TouchState*>(&touches_[index]) : nullptr;
}

TouchState* Input::GetTouchByID(int touchID) const
{
    auto touch = std::find_if(touches_.begin(), touches_.end(), [&](const TouchState& t) { return t.touchID_ == touchID; });
    return touch != touches_.end() ? const_cast<TouchState*>(&*touch) : nullptr;
}

// Turning emulation off during a drag ends the touch here, because once the flag is false the
// button's release no longer reaches EndTouch.
void Input::SetTouchEmulation(bool enable)
{
    if (!enable && touchEmulation_)
        EndTouch(EMULATED_FINGER, mousePosition_);
    touchEmulation_ = enable;
}

// Free mode never counts as locked, and absolute mode does so only while the cursor is hidden.
// Relative and wrap mode count as locked whether the cursor is visible or not.
bool Input::IsMouseLocked() const
{
    return !((mouseMode_ == MM_ABSOLUTE && mouseVisible_) || mouseMode_ == MM_FREE);
}

void Input::SetMouseMode(MouseMode mode, bool suppressEvent)
{
    // The current mode, or a value outside the range from MM_ABSOLUTE up to but not including
    // MM_INVALID, is ignored and sends no event.
    if (mode == mouseMode_ || mode < MM_ABSOLUTE || mode >= MM_INVALID)
        return;
    mouseMode_ = mode;
    ApplyMouseMode();
    if (!suppressEvent)
    {
        VariantMap& eventData = GetEventDataMap();
        eventData[MouseModeChanged::P_MODE] = static_cast<int>(mouseMode_);
        eventData[MouseModeChanged::P_MOUSELOCKED] = IsMouseLocked();
        SendEvent(E_MOUSEMODECHANGED, eventData);
    }
}

// Both switches are set on each call, so leaving relative or wrap mode also turns its switch off.
// Without focus nothing is applied, but mouseMode_ keeps the choice until the focus returns.
void Input::ApplyMouseMode()
{
    SDL_Window* window = GetWindow();
    if (!window || !focus_)
        return;
    // Relative mode hides the cursor and reports unbounded motion; wrap keeps the cursor inside the window.
    SDL_SetRelativeMouseMode(mouseMode_ == MM_RELATIVE ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(window, mouseMode_ == MM_WRAP ? SDL_TRUE : SDL_FALSE);
}

// The choice is stored even without a window. In MM_ABSOLUTE it also decides what IsMouseLocked
// returns.
void Input::SetMouseVisible(bool enable, bool suppressEvent)
{
    if (enable == mouseVisible_)
        return;
    mouseVisible_ = enable;
    if (GetWindow())
        SDL_ShowCursor(enable ? SDL_ENABLE : SDL_DISABLE);
    if (!suppressEvent)
    {
        VariantMap& eventData = GetEventDataMap();
        eventData[MouseVisibleChanged::P_VISIBLE] = mouseVisible_;
        SendEvent(E_MOUSEVISIBLECHANGED, eventData);
    }
}

// The table is searched first, without regard to case, so "lshift" gives KEY_LSHIFT. Other names
// go to SDL, which returns its unknown key, 0, for a name it does not have.
int Input::GetKeyFromName(const String& name) const
{
    for (const auto& entry : BINDING_KEY_NAMES)
    {
        if (name.Compare(entry.first, false) == 0)
            return entry.second;
    }
    return SDL_GetKeyFromName(name.CString());
}

String Input::GetKeyName(int key) const
{
    return String(SDL_GetKeyName(key));
}

// SDL's keyboard map is filled by its video subsystem; headless, the US layout of SDL's name tables stands in.
int Input::GetKeyFromScancode(int scancode) const
{
    // The range is checked before the value is cast to SDL's enum.
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES)
        return KEY_UNKNOWN;
    const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    return key != SDLK_UNKNOWN ? key : SDL_GetKeyFromName(SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode)));
}

// SDL builds the code of a key without a character from its scancode plus a mask bit, so clearing
// that bit is enough: left shift gives 225 with no keyboard map needed. Character keys are looked
// up in the current map, then by name if the map has no entry.
int Input::GetScancodeFromKey(int key) const
{
    if (key & SDLK_SCANCODE_MASK)
        return key & ~SDLK_SCANCODE_MASK;
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
    return scancode != SDL_SCANCODE_UNKNOWN ? scancode : SDL_GetScancodeFromName(SDL_GetKeyName(key));
}

// Each state is allocated on its own, so the pointer stays valid when others are added or removed,
// until this joystick itself is removed. Its index may change when an earlier one goes.
JoystickState* Input::GetJoystickByIndex(unsigned index) const
{
    return index < joysticks_.size() ? joysticks_[index].get() : nullptr;
}

JoystickState* Input::GetJoystick(int id) const
{
    for (const std::unique_ptr<JoystickState>& joystick : joysticks_)
    {
        if (joystick->joystickID_ == id)
            return joystick.get();
    }
    return nullptr;
}

// Returns the first match in the order of adding. Two devices of the same model can share a name,
// so only the id tells them apart.
JoystickState* Input::GetJoystickByName(const String& name) const
{
    for (const std::unique_ptr<JoystickState>& joystick : joysticks_)
    {
        if (joystick->name_ == name)
            return joystick.get();
    }
    return nullptr;
}

// Takes a device index, which SDL may reassign as devices come and go, and stores the state under
// the lasting instance id. A negative id means the index is no longer valid. A device that cannot
// be opened is logged and not listed.
void Input::OpenJoystick(int deviceIndex)
{
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || GetJoystick(id))
        return;

    auto state = std::make_unique<JoystickState>();
    if (SDL_IsGameController(deviceIndex))
    {
        state->controller_ = SDL_GameControllerOpen(deviceIndex);
        state->joystick_ = state->controller_ ? SDL_GameControllerGetJoystick(state->controller_) : nullptr;
    }
    else
        state->joystick_ = SDL_JoystickOpen(deviceIndex);
    if (!state->joystick_)
    {
        URHO3D_LOGERROR(String("Could not open joystick: ") + SDL_GetError());
        return;
    }

    state->joystickID_ = id;
    const char* name = SDL_JoystickName(state->joystick_);
    state->name_ = name ? name : "";
    const unsigned numHats = static_cast<unsigned>(std::max(SDL_JoystickNumHats(state->joystick_), 0));
    // Controller events number buttons and axes by SDL's own enums, so the arrays take the enum
    // sizes and not the device's counts. For other devices SDL returns a negative count on error;
    // std::max makes it 0, since -1 cast to unsigned would ask for a huge array.
    if (state->controller_)
        state->Initialize(SDL_CONTROLLER_BUTTON_MAX, SDL_CONTROLLER_AXIS_MAX, numHats);
    else
        state->Initialize(static_cast<unsigned>(std::max(SDL_JoystickNumButtons(state->joystick_), 0)),
            static_cast<unsigned>(std::max(SDL_JoystickNumAxes(state->joystick_), 0)), numHats);
    joysticks_.push_back(std::move(state));

    VariantMap& eventData = GetEventDataMap();
    eventData[JoystickConnected::P_JOYSTICKID] = static_cast<int>(id);
    SendEvent(E_JOYSTICKCONNECTED, eventData);
}

void Input::CloseJoystick(int id)
{
    auto found = std::find_if(joysticks_.begin(), joysticks_.end(),
        [&](const std::unique_ptr<JoystickState>& joystick) { return joystick->joystickID_ == id; });
    // Screen joysticks have no SDL handle and leave only through RemoveScreenJoystick.
    if (found == joysticks_.end() || (*found)->IsScreenJoystick())
        return;
    if ((*found)->controller_)
        SDL_GameControllerClose((*found)->controller_);
    else
        SDL_JoystickClose((*found)->joystick_);
    // Removed before the event is sent, so a handler that looks up the id finds null.
    joysticks_.erase(found);

    VariantMap& eventData = GetEventDataMap();
    eventData[JoystickDisconnected::P_JOYSTICKID] = id;
    SendEvent(E_JOYSTICKDISCONNECTED, eventData);
}

// An index past the end of the state's arrays is ignored, and no event is sent. The press is
// marked only when the button goes from up to down, so the test has to run before the new value is
// stored.
void Input::SetJoystickButton(JoystickState& joystick, unsigned button, bool down)
{
    if (button >= joystick.buttons_.size())
        return;
    if (down && !joystick.buttons_[button])
        joystick.buttonPress_[button] = true;
    joystick.buttons_[button] = down;

    VariantMap& eventData = GetEventDataMap();
    eventData[JoystickButtonDown::P_JOYSTICKID] = static_cast<int>(joystick.joystickID_);
    eventData[JoystickButtonDown::P_BUTTON] = static_cast<int>(button);
    SendEvent(down ? E_JOYSTICKBUTTONDOWN : E_JOYSTICKBUTTONUP, eventData);
}

void Input::SetJoystickAxis(JoystickState& joystick, unsigned axis, float position)
{
    if (axis >= joystick.axes_.size())
        return;
    joystick.axes_[axis] = position;

    VariantMap& eventData = GetEventDataMap();
    eventData[JoystickAxisMove::P_JOYSTICKID] = static_cast<int>(joystick.joystickID_);
    eventData[JoystickAxisMove::P_AXIS] = static_cast<int>(axis);
    eventData[JoystickAxisMove::P_POSITION] = position;
    SendEvent(E_JOYSTICKAXISMOVE, eventData);
}

void Input::SetJoystickHat(JoystickState& joystick, unsigned hat, int position)
{
    if (hat >= joystick.hats_.size())
        return;
    joystick.hats_[hat] = position;

    VariantMap& eventData = GetEventDataMap();
    eventData[JoystickHatMove::P_JOYSTICKID] = static_cast<int>(joystick.joystickID_);
    eventData[JoystickHatMove::P_HAT] = static_cast<int>(hat);
    eventData[JoystickHatMove::P_POSITION] = position;
    SendEvent(E_JOYSTICKHATMOVE, eventData);
}

// Returns the new id, or -1 when the layout is null or has no root element; in that case no id is
// used up and nothing is added. Without a UI subsystem the joystick still exists and can be driven
// through the SetScreenJoystick calls, but has no element on screen.
int Input::AddScreenJoystick(XMLFile* layoutFile, XMLFile* styleFile)
{
    XMLElement root = layoutFile ? layoutFile->GetRoot() : XMLElement();
    if (!root)
    {
        URHO3D_LOGERROR("Screen joystick needs a layout" +
            (layoutFile ? String(": ") + layoutFile->GetName() + " has no root element" : String()));
        return -1;
    }

    auto state = std::make_unique<JoystickState>();
    // Screen ids count down from INT_MAX while SDL's instance ids count up from 0, so both kinds
    // can share one list and one lookup. An id is not given out again after its joystick is
    // removed.
    state->joystickID_ = nextScreenJoystickID_--;
    state->InitializeScreenJoystick(layoutFile, styleFile, *this);
    // Kept in a local because state is empty after the move below.
    const int id = state->joystickID_;
    if (UI* ui = GetSubsystem<UI>())
        state->screenElement_ = ui->CreateScreenJoystick(id, layoutFile, styleFile);

    joysticks_.push_back(std::move(state));
    return id;
}

// Returns false for an unknown id and for a physical joystick, which CloseJoystick handles. The
// element is taken off the screen before the state that refers to it is erased.
bool Input::RemoveScreenJoystick(int id)
{
    auto found = std::find_if(joysticks_.begin(), joysticks_.end(),
        [&](const std::unique_ptr<JoystickState>& joystick) { return joystick->joystickID_ == id; });
    if (found == joysticks_.end() || !(*found)->IsScreenJoystick())
        return false;
    if (UIElement* element = (*found)->screenElement_.Get())
        element->Remove();
    joysticks_.erase(found);
    return true;
}

void Input::SetScreenJoystickVisible(int id, bool enable)
{
    JoystickState* joystick = GetJoystick(id);
    if (!joystick || !joystick->IsScreenJoystick())
        return;
    // Stored even when there is no element, so IsScreenJoystickVisible still reports the choice.
    joystick->screenVisible_ = enable;
    if (UIElement* element = joystick->screenElement_.Get())
        element->SetVisible(enable);
}

bool Input::IsScreenJoystickVisible(int id) const
{
    JoystickState* joystick = GetJoystick(id);
    return joystick && joystick->IsScreenJoystick() && joystick->screenVisible_;
}

// An unbound button acts as a plain joystick button. A bound one sends key or mouse events instead
// of joystick events: if button 0 is bound to the space key, pressing it sends E_KEYDOWN for
// space, and GetButtonDown(0) is true as well. If space is already held on the keyboard, no second
// E_KEYDOWN is sent.
void Input::SetScreenJoystickButton(int id, unsigned button, bool down)
{
    JoystickState* joystick = GetJoystick(id);
    if (!joystick || !joystick->IsScreenJoystick() || button >= joystick->GetNumButtons())
        return;
    // Read only after the index check above. A value of 0 in either means there is no such
    // binding, and the key wins if both are set.
    const int key = joystick->buttonKeys_[button];
    const int mouseButton = joystick->buttonMouseButtons_[button];
    if (!key && !mouseButton)
    {
        if (down != joystick->GetButtonDown(button))
            SetJoystickButton(*joystick, button, down);
        return;
    }

    // A bound button stands for its key, else its mouse button, yet still shows as held on the joystick.
    if (down && !joystick->buttons_[button])
        joystick->buttonPress_[button] = true;
    joystick->buttons_[button] = down;
    // Only real changes, so that a release is not reported twice.
    if (key && down != GetKeyDown(key))
        SetKey(key, GetScancodeFromKey(key), down, false);
    else if (!key && down != GetMouseButtonDown(mouseButton))
        SetMouseButton(mouseButton, down);
}

void Input::SetScreenJoystickHat(int id, unsigned hat, int position)
{
    JoystickState* joystick = GetJoystick(id);
    // The UI may report the same position again and again; only a change is passed on, so handlers
    // are not flooded. SetJoystickHat checks the index against the number of hats.
    if (joystick && joystick->IsScreenJoystick() && position != joystick->GetHatPosition(hat))
        SetJoystickHat(*joystick, hat, position);
}

void Input::SetScreenJoystickAxis(int id, unsigned axis, float position)
{
    JoystickState* joystick = GetJoystick(id);
    if (joystick && joystick->IsScreenJoystick() && position != joystick->GetAxisPosition(axis))
        SetJoystickAxis(*joystick, axis, position);
}

namespace
{

// Describes how the engine creates this subsystem. A false result from initialize_ tells the
// caller that SDL's events could not be started; missing joystick support does not count as a
// failure.
EngineModule InputModule()
{
    EngineModule module;
    module.name_ = "Input";
    module.order_ = 150;
    module.initialize_ = [](Context* context, const VariantMap& parameters) {
        auto* input = new Input(context);
        context->RegisterSubsystem(input);
        if (!input->IsInitialized())
            return false;
        // Touch emulation stays off unless the parameters ask for it.
        input->SetTouchEmulation(Engine::GetParameter(parameters, EP_TOUCH_EMULATION, false).GetBool());
        return true;
    };
    return module;
}

// Built during static initialization, before main runs, so the module is announced without any
// call from other code.
const EngineModuleRegistrar registrar(InputModule());

}

}
