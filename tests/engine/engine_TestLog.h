/*
 * Stores log messages as they are sent, so that tests can search them afterwards. Messages sent
 * before the object is constructed are missed, so it has to be created ahead of the step under
 * test.
 */
#pragma once

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/io/IOEvents.h"
#include "engine/io/Log.h"

#include <algorithm>
#include <vector>

/// Collects what the engine logs, by listening to "LogMessage".
class TestLog : public Urho3D::Object
{
    URHO3D_OBJECT(TestLog, Object);

public:
    explicit TestLog(Urho3D::Context* context) : Object(context)
    {
        SubscribeToEvent(Urho3D::E_LOGMESSAGE, [this](Urho3D::StringHash, Urho3D::VariantMap& eventData) {
            // An error goes into both lists, other levels into messages_ alone.
            if (eventData[Urho3D::LogMessage::P_LEVEL].GetInt() == Urho3D::LOG_ERROR)
                errors_.push_back(eventData[Urho3D::LogMessage::P_MESSAGE].GetString());
            messages_.push_back(eventData[Urho3D::LogMessage::P_MESSAGE].GetString());
        });
    }

    // Counts messages, not occurrences: an error holding the text twice adds one.
    int CountErrorsContaining(const Urho3D::String& text) const
    {
        return static_cast<int>(std::count_if(errors_.begin(), errors_.end(),
            [&](const Urho3D::String& error) { return error.Contains(text); }));
    }

    std::vector<Urho3D::String> errors_;
    std::vector<Urho3D::String> messages_;
};
