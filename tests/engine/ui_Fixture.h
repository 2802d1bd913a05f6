/*
 * This fixture starts the headless engine and drives its UI by sending the same kinds of input
 * events that real input would produce. The helpers fill the event map of engine_ and send from
 * there, so the UI's handlers have run by the time a helper returns. Tests call them in the order
 * a user would act, for example a move before a press.
 */
#pragma once

#include "engine_TestEvents.h"

#include "engine/input/InputEvents.h"
#include "engine/resource/XMLFile.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIEvents.h"

/// A headless engine with its UI; input reaches the UI as the input events the Input subsystem sends.
class UITest : public HeadlessEngineTest
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would go on with an engine that may not be set up.
        if (HasFatalFailure())
            return;
        ui_ = context_->GetSubsystem<Urho3D::UI>();
        ASSERT_NE(ui_, nullptr);
    }

    Urho3D::SharedPtr<Urho3D::XMLFile> Xml(const char* text)
    {
        Urho3D::SharedPtr<Urho3D::XMLFile> file(new Urho3D::XMLFile(context_));
        // Text that cannot be parsed fails the test but does not stop it, and the file is still
        // returned.
        EXPECT_TRUE(file->FromString(text)) << text;
        return file;
    }

    void MoveMouse(int x, int y, int buttons = 0)
    {
        // Read before the event is sent, because the movement is the difference from the old
        // position: from (10, 10) to (15, 8) it is 5 and -2.
        const Urho3D::IntVector2 previous = ui_->GetCursorPosition();
        Urho3D::VariantMap& eventData = engine_->GetEventDataMap();
        eventData[Urho3D::MouseMove::P_X] = x;
        eventData[Urho3D::MouseMove::P_Y] = y;
        eventData[Urho3D::MouseMove::P_DX] = x - previous.x_;
        eventData[Urho3D::MouseMove::P_DY] = y - previous.y_;
        eventData[Urho3D::MouseMove::P_BUTTONS] = buttons;
        eventData[Urho3D::MouseMove::P_QUALIFIERS] = 0;
        engine_->SendEvent(Urho3D::E_MOUSEMOVE, eventData);
    }

    void MouseButton(bool down, int button = Urho3D::MOUSEB_LEFT)
    {
        Urho3D::VariantMap& eventData = engine_->GetEventDataMap();
        eventData[Urho3D::MouseButtonDown::P_BUTTON] = button;
        // The buttons held after the change: this one after a press, none after a release. Holding
        // several buttons at once is not represented.
        eventData[Urho3D::MouseButtonDown::P_BUTTONS] = down ? button : 0;
        eventData[Urho3D::MouseButtonDown::P_QUALIFIERS] = 0;
        // Press and release share one set of keys, so the release event must use the same
        // parameter names.
        engine_->SendEvent(down ? Urho3D::E_MOUSEBUTTONDOWN : Urho3D::E_MOUSEBUTTONUP, eventData);
    }

    void Click(int x, int y)
    {
        // The move comes first so that press and release happen at the new cursor position.
        MoveMouse(x, y);
        MouseButton(true);
        MouseButton(false);
    }

    // Sends a key press without a release, with no mouse buttons and no qualifiers held.
    void Key(int key)
    {
        Urho3D::VariantMap& eventData = engine_->GetEventDataMap();
        eventData[Urho3D::KeyDown::P_KEY] = key;
        eventData[Urho3D::KeyDown::P_BUTTONS] = 0;
        eventData[Urho3D::KeyDown::P_QUALIFIERS] = 0;
        engine_->SendEvent(Urho3D::E_KEYDOWN, eventData);
    }

    // Delivers the whole text as one event and sends no key presses with it. Use Key for keys that
    // act without producing text.
    void Type(const char* text)
    {
        Urho3D::VariantMap& eventData = engine_->GetEventDataMap();
        eventData[Urho3D::TextInput::P_TEXT] = text;
        engine_->SendEvent(Urho3D::E_TEXTINPUT, eventData);
    }

    Urho3D::UI* ui_{};
};
