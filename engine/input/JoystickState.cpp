/*
 * Sizes and clears a joystick's control state, and builds a screen joystick from a UI layout.
 * InitializeScreenJoystick walks the layout's elements, collects button bindings, counts axes and
 * hats, then hands the totals to Initialize, which ends in Reset. Each vector is indexed by
 * control number, so the three binding lists must stay as long as buttons_.
 */
#include "engine/input/JoystickState.h"

#include "engine/input/Input.h"
#include "engine/resource/XMLFile.h"

#include <algorithm>

namespace Urho3D
{

namespace
{

const std::pair<const char*, int> BINDING_MOUSE_BUTTONS[] = {
    {"LEFT", MOUSEB_LEFT}, {"MIDDLE", MOUSEB_MIDDLE}, {"RIGHT", MOUSEB_RIGHT}, {"X1", MOUSEB_X1}, {"X2", MOUSEB_X2}};

/// Value of a UI layout element's attribute, written as <attribute name=... value=.../>.
String LayoutAttribute(const XMLElement& element, const String& name)
{
    // The first attribute with the name wins; a missing one gives an empty string, just like an
    // empty value.
    for (XMLElement attribute = element.GetChild("attribute"); attribute; attribute = attribute.GetNext("attribute"))
    {
        if (attribute.GetAttribute("name") == name)
            return attribute.GetAttribute("value");
    }
    return String();
}

/// Text of the child element with this name, e.g. a button's "KeyBinding".
String ChildText(const XMLElement& element, const String& childName)
{
    for (XMLElement child = element.GetChild("element"); child; child = child.GetNext("element"))
    {
        if (LayoutAttribute(child, "Name") == childName)
            return LayoutAttribute(child, "Text").Trimmed();
    }
    return String();
}

}

JoystickState::JoystickState() = default;

JoystickState::~JoystickState() = default;

// Resizing keeps the old elements, so the closing Reset is what clears state left from an earlier
// call.
void JoystickState::Initialize(unsigned numButtons, unsigned numAxes, unsigned numHats)
{
    buttons_.resize(numButtons);
    buttonPress_.resize(numButtons);
    axes_.resize(numAxes);
    hats_.resize(numHats);
    Reset();
}

void JoystickState::Reset()
{
    std::fill(buttons_.begin(), buttons_.end(), false);
    std::fill(buttonPress_.begin(), buttonPress_.end(), false);
    std::fill(axes_.begin(), axes_.end(), 0.0f);
    std::fill(hats_.begin(), hats_.end(), SDL_HAT_CENTERED);
}

void JoystickState::InitializeScreenJoystick(XMLFile* layout, XMLFile* style, const Input& input)
{
    screenJoystick_ = true;
    screenVisible_ = false;
    screenLayout_ = layout;
    screenStyle_ = style;
    name_ = layout ? layout->GetName() : String();
    buttonNames_.clear();
    buttonKeys_.clear();
    buttonMouseButtons_.clear();

    unsigned numAxes = 0;
    unsigned numHats = 0;
    // Without a layout the root is a null element, the loop does not run and the joystick has no
    // controls.
    XMLElement root = layout ? layout->GetRoot() : XMLElement();
    for (XMLElement element = root.GetChild("element"); element; element = element.GetNext("element"))
    {
        const String name = LayoutAttribute(element, "Name");
        if (name.StartsWith("Button"))
        {
            // All three lists grow once per button, with 0 for no binding, so one index serves
            // them all.
            buttonNames_.push_back(name);
            const String keyBinding = ChildText(element, "KeyBinding");
            buttonKeys_.push_back(keyBinding.Empty() ? 0 : input.GetKeyFromName(keyBinding));
            int mouseButton = 0;
            const String mouseBinding = ChildText(element, "MouseButtonBinding");
            for (const auto& entry : BINDING_MOUSE_BUTTONS)
            {
                // The false makes the match ignore case, so "left" binds like "LEFT"; an unlisted
                // name leaves 0.
                if (mouseBinding.Compare(entry.first, false) == 0)
                    mouseButton = entry.second;
            }
            buttonMouseButtons_.push_back(mouseButton);
        }
        else if (name.StartsWith("Axis"))
            numAxes += 2;
        else if (name.StartsWith("Hat"))
            ++numHats;
    }
    // Three buttons, two "Axis" elements and one "Hat" give 3, 4 and 1.
    Initialize(static_cast<unsigned>(buttonNames_.size()), numAxes, numHats);
}

}
