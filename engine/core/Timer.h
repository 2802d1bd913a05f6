#pragma once

#include "engine/core/Object.h"

#include <chrono>

namespace Urho3D
{

/// Millisecond stopwatch.
class Timer
{
public:
    Timer() { Reset(); }
    unsigned GetMSec(bool reset);
    void Reset();

private:
    std::chrono::steady_clock::time_point start_;
};

/// Microsecond stopwatch.
class HiresTimer
{
public:
    HiresTimer() { Reset(); }
    long long GetUSec(bool reset);
    void Reset();

private:
    std::chrono::steady_clock::time_point start_;
};

/// Frame counting and timing subsystem.
class Time : public Object
{
    URHO3D_OBJECT(Time, Object);

public:
    explicit Time(Context* context);

    /// Starts a frame and sends "BeginFrame".
    void BeginFrame(float timeStep);
    /// Ends the frame and sends "EndFrame".
    void EndFrame();

    unsigned GetFrameNumber() const { return frameNumber_; }
    float GetTimeStep() const { return timeStep_; }
    /// Seconds since the subsystem was created.
    float GetElapsedTime() const;

    /// Milliseconds of a monotonic clock.
    static unsigned GetSystemTime();
    /// Seconds since the epoch.
    static unsigned GetTimeSinceEpoch();
    /// Local time as "Www Mmm dd hh:mm:ss yyyy", the day of month padded with a space.
    static String GetTimeStamp();
    static void Sleep(unsigned millis);

private:
    std::chrono::steady_clock::time_point startTime_;
    unsigned frameNumber_ = 0;
    float timeStep_ = 0.0f;
};

}
