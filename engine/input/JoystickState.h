#pragma once

#include "engine/core/Ptr.h"
#include "engine/core/Str.h"

#include <SDL_gamecontroller.h>
#include <SDL_joystick.h>

#include <vector>

namespace Urho3D
{

class Input;
class UIElement;
class XMLFile;

/// A joystick, game controller or screen joystick and the state of its controls.
class JoystickState
{
public:
    JoystickState();
    ~JoystickState();

    void Initialize(unsigned numButtons, unsigned numAxes, unsigned numHats);
    /// Releases every button, centres axes and hats.
    void Reset();
    /// Makes this a hidden screen joystick with a button per layout element named "Button...", two axes
    /// per "Axis..." and a hat per "Hat...". Key names of the bindings are read through `input`.
    void InitializeScreenJoystick(XMLFile* layout, XMLFile* style, const Input& input);

    bool IsController() const { return controller_ != nullptr; }
    bool IsScreenJoystick() const { return screenJoystick_; }
    unsigned GetNumButtons() const { return static_cast<unsigned>(buttons_.size()); }
    unsigned GetNumAxes() const { return static_cast<unsigned>(axes_.size()); }
    unsigned GetNumHats() const { return static_cast<unsigned>(hats_.size()); }
    /// False for an index the joystick does not have.
    bool GetButtonDown(unsigned index) const { return index < buttons_.size() && buttons_[index]; }
    /// True only in the frame the button went down.
    bool GetButtonPress(unsigned index) const { return index < buttonPress_.size() && buttonPress_[index]; }
    /// -1 to 1; 0 for an index the joystick does not have.
    float GetAxisPosition(unsigned index) const { return index < axes_.size() ? axes_[index] : 0.0f; }
    /// HAT_* flags; HAT_CENTER for an index the joystick does not have.
    int GetHatPosition(unsigned index) const { return index < hats_.size() ? hats_[index] : 0; }

    SDL_Joystick* joystick_{};
    SDL_JoystickID joystickID_{};
    SDL_GameController* controller_{};
    String name_;
    std::vector<bool> buttons_;
    std::vector<bool> buttonPress_;
    std::vector<float> axes_;
    std::vector<int> hats_;

    /// Screen joysticks are drawn and touched through the UI, which builds them from this layout and
    /// style and reports their buttons with Input::SetScreenJoystickButton.
    bool screenJoystick_{};
    bool screenVisible_{};
    /// The joystick's element tree under the UI root, shown while the joystick is visible; none without a UI.
    WeakPtr<UIElement> screenElement_;
    SharedPtr<XMLFile> screenLayout_;
    SharedPtr<XMLFile> screenStyle_;
    /// Per button: the layout element's name, and the key or mouse button it stands for (0 for none),
    /// from its "KeyBinding" / "MouseButtonBinding" text children.
    std::vector<String> buttonNames_;
    std::vector<int> buttonKeys_;
    std::vector<int> buttonMouseButtons_;
};

}
