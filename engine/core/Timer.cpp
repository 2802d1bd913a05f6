/*
 * Measures intervals with the steady clock, which is unaffected by changes to the system date, and
 * announces frames as events. BeginFrame updates the frame number and time step before sending its
 * event, so handlers see the new values; EndFrame only sends one. The wall clock serves just the
 * epoch time and the time stamp.
 */
#include "engine/core/Timer.h"
#include "engine/core/CoreEvents.h"

#include <ctime>
#include <thread>

namespace Urho3D
{

unsigned Timer::GetMSec(bool reset)
{
    // One reading serves both the result and the reset, so no time is lost between successive
    // laps.
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count();
    if (reset)
        start_ = now;
    // The 32-bit millisecond count wraps after about 49.7 days.
    return static_cast<unsigned>(elapsed);
}

void Timer::Reset()
{
    start_ = std::chrono::steady_clock::now();
}

long long HiresTimer::GetUSec(bool reset)
{
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - start_).count();
    if (reset)
        start_ = now;
    return static_cast<long long>(elapsed);
}

void HiresTimer::Reset()
{
    start_ = std::chrono::steady_clock::now();
}

Time::Time(Context* context) : Object(context), startTime_(std::chrono::steady_clock::now())
{
}

void Time::BeginFrame(float timeStep)
{
    ++frameNumber_;
    // When the counter wraps it skips 0, so no frame is ever announced with number 0.
    if (frameNumber_ == 0)
        frameNumber_ = 1;
    timeStep_ = timeStep;

    VariantMap& eventData = GetEventDataMap();
    eventData[BeginFrame::P_FRAMENUMBER] = frameNumber_;
    eventData[BeginFrame::P_TIMESTEP] = timeStep_;
    SendEvent(E_BEGINFRAME, eventData);
}

void Time::EndFrame()
{
    SendEvent(E_ENDFRAME);
}

float Time::GetElapsedTime() const
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - startTime_;
    return static_cast<float>(elapsed.count());
}

unsigned Time::GetSystemTime()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Counted from the steady clock's own starting point, so only differences between two readings
    // mean anything.
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

unsigned Time::GetTimeSinceEpoch()
{
    return static_cast<unsigned>(std::time(nullptr));
}

String Time::GetTimeStamp()
{
    // Fixed English names rather than strftime, so the stamp (used in file names) ignores the locale.
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
        "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0, matching the table, and tm_year from 1900, so 124 prints as 2024.
    return ToString("%s %s %2d %02d:%02d:%02d %d", weekdays[local.tm_wday % 7], months[local.tm_mon % 12],
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
}

void Time::Sleep(unsigned millis)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

}
