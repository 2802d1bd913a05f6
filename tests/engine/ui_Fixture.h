#pragma once

#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/input/InputEvents.h"
#include "engine/resource/XMLFile.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIEvents.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

/// Keeps every event of the given types with a copy of its data.
class UIEventLog : public Urho3D::Object
{
    URHO3D_OBJECT(UIEventLog, Object);

public:
    UIEventLog(Urho3D::Context* context, std::initializer_list<Urho3D::StringHash> eventTypes) : Object(context)
    {
        for (Urho3D::StringHash eventType : eventTypes)
        {
            SubscribeToEvent(eventType, [this](Urho3D::StringHash type, Urho3D::VariantMap& eventData) {
                events_.emplace_back(type, eventData);
            });
        }
    }

    std::vector<Urho3D::VariantMap> Of(Urho3D::StringHash eventType) const
    {
        std::vector<Urho3D::VariantMap> result;
        for (const auto& event : events_)
        {
            if (event.first == eventType)
                result.push_back(event.second);
        }
        return result;
    }

    std::vector<std::pair<Urho3D::StringHash, Urho3D::VariantMap>> events_;
};

/// A headless engine with its UI; input reaches the UI as the input events the Input subsystem sends.
class UITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context_ = new Urho3D::Context();
        engine_ = new Urho3D::Engine(context_);
        Urho3D::VariantMap parameters;
        parameters[Urho3D::EP_HEADLESS] = true;
        parameters[Urho3D::EP_LOG_NAME] = "";
        parameters[Urho3D::EP_LOG_QUIET] = true;
        parameters[Urho3D::EP_FRAME_LIMITER] = false;
        parameters[Urho3D::EP_RESOURCE_PREFIX_PATHS] = Urho3D::String(TEST_DATA_DIR) + "/resource/";
        ASSERT_TRUE(engine_->Initialize(parameters));
        ui_ = context_->GetSubsystem<Urho3D::UI>();
        ASSERT_NE(ui_, nullptr);
    }

    Urho3D::SharedPtr<Urho3D::XMLFile> Xml(const char* text)
    {
        Urho3D::SharedPtr<Urho3D::XMLFile> file(new Urho3D::XMLFile(context_));
        EXPECT_TRUE(file->FromString(text)) << text;
        return file;
    }

    void MoveMouse(int x, int y, int buttons = 0)
    {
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
        eventData[Urho3D::MouseButtonDown::P_BUTTONS] = down ? button : 0;
        eventData[Urho3D::MouseButtonDown::P_QUALIFIERS] = 0;
        engine_->SendEvent(down ? Urho3D::E_MOUSEBUTTONDOWN : Urho3D::E_MOUSEBUTTONUP, eventData);
    }

    void Click(int x, int y)
    {
        MoveMouse(x, y);
        MouseButton(true);
        MouseButton(false);
    }

    void Key(int key)
    {
        Urho3D::VariantMap& eventData = engine_->GetEventDataMap();
        eventData[Urho3D::KeyDown::P_KEY] = key;
        eventData[Urho3D::KeyDown::P_BUTTONS] = 0;
        eventData[Urho3D::KeyDown::P_QUALIFIERS] = 0;
        engine_->SendEvent(Urho3D::E_KEYDOWN, eventData);
    }

    void Type(const char* text)
    {
        Urho3D::VariantMap& eventData = engine_->GetEventDataMap();
        eventData[Urho3D::TextInput::P_TEXT] = text;
        engine_->SendEvent(Urho3D::E_TEXTINPUT, eventData);
    }

    Urho3D::SharedPtr<Urho3D::Context> context_;
    Urho3D::Engine* engine_{};
    Urho3D::UI* ui_{};
};
