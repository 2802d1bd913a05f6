/*
 * Gives engine tests an event recorder and a ready headless engine. The recorder subscribes in its
 * constructor and appends events to one list in order of arrival, so it must exist before the
 * events of interest are sent. The fixture builds a new context and engine for every test.
 */
#pragma once

#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

/// Keeps every event of the given types with a copy of its data.
class EventLog : public Urho3D::Object
{
    URHO3D_OBJECT(EventLog, Object);

public:
    EventLog(Urho3D::Context* context, std::initializer_list<Urho3D::StringHash> eventTypes) : Object(context)
    {
        for (Urho3D::StringHash eventType : eventTypes)
        {
            SubscribeToEvent(eventType, [this](Urho3D::StringHash type, Urho3D::VariantMap& eventData) {
                // The map is copied into the pair, so later changes to the sender's data do not
                // reach the log.
                events_.emplace_back(type, eventData);
            });
        }
    }

    // Filters by type and keeps the arrival order; the result is empty if no such event came.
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

/// A quiet headless engine reading the test resources; derived fixtures return early on a fatal failure here.
class HeadlessEngineTest : public ::testing::Test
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
        // Without the limiter the frame cap is 0, so frames do not wait for a rate.
        parameters[Urho3D::EP_FRAME_LIMITER] = false;
        parameters[Urho3D::EP_RESOURCE_PREFIX_PATHS] = Urho3D::String(TEST_DATA_DIR) + "/resource/";
        ASSERT_TRUE(engine_->Initialize(parameters));
    }

    Urho3D::SharedPtr<Urho3D::Context> context_;
    Urho3D::Engine* engine_{};
};
