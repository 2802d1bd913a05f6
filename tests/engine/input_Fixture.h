/*
 * Gives input tests a running engine, its Input subsystem and helpers that place events in SDL's
 * queue, where they wait until the next frame.
 */
#pragma once

#include "engine_TestEvents.h"

#include "engine/input/Input.h"

#include <SDL.h>

#include <cstring>

/// A headless engine whose frames drain SDL's event queue through Input.
class InputTest : public HeadlessEngineTest
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        if (HasFatalFailure())
            return;
        input_ = context_->GetSubsystem<Urho3D::Input>();
        ASSERT_NE(input_, nullptr);
        // Handles events left from start-up, so that a test begins with its own.
        Frame();
    }

    void Frame() { engine_->RunFrame(); }

    // SDL returns 1 only when the event was really queued, not filtered.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    static void PushKey(Uint32 type, SDL_Keycode key, SDL_Scancode scancode, bool repeat = false)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scancode;
        event.key.repeat = repeat ? 1 : 0;
        Push(event);
    }

    Urho3D::Input* input_{};
};
