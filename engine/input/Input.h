#pragma once

#include "engine/core/Object.h"
#include "engine/input/InputEvents.h"
#include "engine/input/JoystickState.h"
#include "engine/input/TouchState.h"
#include "engine/math/Vector2.h"

#include <SDL_events.h>
#include <SDL_video.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Urho3D
{

class XMLFile;

/// Variable on the root element of a screen joystick's UI tree: the joystick's id.
extern const StringHash VAR_SCREEN_JOYSTICK_ID;

/// Keyboard, mouse, joysticks and touches: drains SDL's event queue at the start of every frame, keeps
/// the held and just-pressed state and sends an engine event for each change.
class Input : public Object
{
    URHO3D_OBJECT(Input, Object);

public:
    explicit Input(Context* context);
    ~Input() override;

    /// False when SDL's event subsystem could not start; the engine then fails to initialise.
    bool IsInitialized() const { return initialized_; }
    /// Clears the per-frame state and handles every queued SDL event; runs at "BeginFrame".
    void Update();

    void SetMouseMode(MouseMode mode, bool suppressEvent = false);
    void SetMouseVisible(bool enable, bool suppressEvent = false);
    /// Lets the left mouse button act as a finger, for trying touch controls on a desktop.
    void SetTouchEmulation(bool enable);

    /// Registers a screen joystick described by a UI layout; its controls are counted from the layout's
    /// elements named "Button...", "Axis..." (two axes each) and "Hat...". Returns its joystick id, or
    /// -1 without a layout. It starts hidden. With a UI, the UI shows the layout under its root.
    int AddScreenJoystick(XMLFile* layoutFile = nullptr, XMLFile* styleFile = nullptr);
    bool RemoveScreenJoystick(int id);
    void SetScreenJoystickVisible(int id, bool enable);
    bool IsScreenJoystickVisible(int id) const;
    /// Called by the UI when a screen joystick button is touched or released. A button bound to a key
    /// or mouse button in the layout acts as that key or mouse button.
    void SetScreenJoystickButton(int id, unsigned button, bool down);
    void SetScreenJoystickHat(int id, unsigned hat, int position);
    void SetScreenJoystickAxis(int id, unsigned axis, float position);

    /// Key code for a name such as "Space", "A" or "LSHIFT"; KEY_UNKNOWN when not known.
    int GetKeyFromName(const String& name) const;
    String GetKeyName(int key) const;
    int GetKeyFromScancode(int scancode) const;
    int GetScancodeFromKey(int key) const;

    bool GetKeyDown(int key) const { return keyDown_.count(key) != 0; }
    /// True only in the frame the key went down.
    bool GetKeyPress(int key) const { return keyPress_.count(key) != 0; }
    bool GetScancodeDown(int scancode) const { return scancodeDown_.count(scancode) != 0; }
    bool GetScancodePress(int scancode) const { return scancodePress_.count(scancode) != 0; }
    /// `button` is one MOUSEB_* flag, or several of which any counts.
    bool GetMouseButtonDown(int button) const { return (mouseButtonDown_ & button) != 0; }
    bool GetMouseButtonPress(int button) const { return (mouseButtonPress_ & button) != 0; }
    bool GetQualifierDown(int qualifier) const { return (GetQualifiers() & qualifier) != 0; }
    /// QUAL_* flags of the modifier keys held.
    int GetQualifiers() const;
    IntVector2 GetMousePosition() const { return mousePosition_; }
    /// Motion of this frame in pixels.
    const IntVector2& GetMouseMove() const { return mouseMove_; }
    int GetMouseMoveX() const { return mouseMove_.x_; }
    int GetMouseMoveY() const { return mouseMove_.y_; }
    int GetMouseMoveWheel() const { return mouseMoveWheel_; }

    unsigned GetNumTouches() const { return static_cast<unsigned>(touches_.size()); }
    /// Touches in the order the fingers went down; null past the end.
    TouchState* GetTouch(unsigned index) const;
    /// The touch with this "TouchID", or null when that finger is not down.
    TouchState* GetTouchByID(int touchID) const;

    /// Device joysticks and screen joysticks, in the order they appeared.
    unsigned GetNumJoysticks() const { return static_cast<unsigned>(joysticks_.size()); }
    JoystickState* GetJoystickByIndex(unsigned index) const;
    JoystickState* GetJoystick(int id) const;
    JoystickState* GetJoystickByName(const String& name) const;

    bool GetTouchEmulation() const { return touchEmulation_; }
    MouseMode GetMouseMode() const { return mouseMode_; }
    bool IsMouseVisible() const { return mouseVisible_; }
    /// Whether the mouse is held by the window (hidden or relative) rather than free to leave it.
    bool IsMouseLocked() const;
    bool HasFocus() const { return focus_; }
    bool IsMinimized() const { return minimized_; }

private:
    void HandleBeginFrame(StringHash eventType, VariantMap& eventData);
    void HandleSDLEvent(const SDL_Event& event);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    /// The game's window, or null when headless.
    SDL_Window* GetWindow() const;
    void ApplyMouseMode();
    void ResetHeldState();

    void SetKey(int key, int scancode, bool down, bool repeat);
    void SetMouseButton(int button, bool down);
    void MoveMouse(const IntVector2& position, const IntVector2& delta);
    void BeginTouch(long long fingerID, const IntVector2& position, float pressure);
    void MoveTouch(long long fingerID, const IntVector2& position, float pressure);
    void EndTouch(long long fingerID, const IntVector2& position);
    IntVector2 TouchToPixels(Uint32 windowID, float x, float y) const;

    void OpenJoystick(int deviceIndex);
    void CloseJoystick(int id);
    void SetJoystickButton(JoystickState& joystick, unsigned button, bool down);
    void SetJoystickAxis(JoystickState& joystick, unsigned axis, float position);
    void SetJoystickHat(JoystickState& joystick, unsigned hat, int position);

    std::unordered_set<int> keyDown_;
    std::unordered_set<int> keyPress_;
    std::unordered_set<int> scancodeDown_;
    std::unordered_set<int> scancodePress_;
    int mouseButtonDown_{};
    int mouseButtonPress_{};
    IntVector2 mousePosition_;
    IntVector2 mouseMove_;
    int mouseMoveWheel_{};

    std::vector<TouchState> touches_;
    /// SDL finger id to our touch id.
    std::unordered_map<long long, int> fingerTouchIDs_;

    std::vector<std::unique_ptr<JoystickState>> joysticks_;
    int nextScreenJoystickID_;

    MouseMode mouseMode_{MM_ABSOLUTE};
    bool mouseVisible_{};
    bool touchEmulation_{};
    bool focus_{true};
    bool minimized_{};
    bool initialized_{};
    Uint32 sdlSubsystems_{};
};

}
