#pragma once

#include "engine/core/Object.h"
#include "engine/core/Str.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace Urho3D
{

enum LogLevel
{
    LOG_RAW = -1,
    LOG_TRACE = 0,
    LOG_DEBUG,
    LOG_INFO,
    LOG_WARNING,
    LOG_ERROR,
    LOG_NONE
};

/// Writes engine messages to a log file and stderr; also announces each one as "LogMessage".
/// Static writers work without a Log subsystem (stderr only), so low-level code can always report.
class Log : public Object
{
    URHO3D_OBJECT(Log, Object);

public:
    explicit Log(Context* context);
    ~Log() override;

    /// Open (truncating) the log file. An empty name keeps logging to stderr only.
    bool Open(const String& fileName);
    void Close();

    void SetLevel(int level);
    int GetLevel() const { return level_; }
    /// Quiet: only errors reach stderr; the file still gets everything at or above the level.
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    bool IsQuiet() const { return quiet_; }
    void SetTimeStamp(bool enable) { timeStamp_ = enable; }
    bool GetTimeStamp() const { return timeStamp_; }
    String GetLastMessage() const;
    /// The last messages written, oldest first, with their levels: a console made after start-up
    /// shows what was logged before it.
    std::deque<std::pair<int, String>> GetRecentMessages() const;
    bool IsOpen() const { return file_ != nullptr; }
    const String& GetFileName() const { return fileName_; }

    static void Write(int level, const String& message);
    static void WriteRaw(const String& message, bool error = false);

private:
    void WriteInternal(int level, const String& line, const String& message);

    FILE* file_{};
    String fileName_;
    String lastMessage_;
    std::deque<std::pair<int, String>> recentMessages_;
    int level_;
    bool quiet_{};
    bool timeStamp_{true};
    /// Guards against a "LogMessage" handler that itself logs.
    bool inWrite_{};
    std::thread::id mainThread_;
    mutable std::mutex mutex_;
};

}

#define URHO3D_LOGTRACE(message) Urho3D::Log::Write(Urho3D::LOG_TRACE, message)
#define URHO3D_LOGDEBUG(message) Urho3D::Log::Write(Urho3D::LOG_DEBUG, message)
#define URHO3D_LOGINFO(message) Urho3D::Log::Write(Urho3D::LOG_INFO, message)
#define URHO3D_LOGWARNING(message) Urho3D::Log::Write(Urho3D::LOG_WARNING, message)
#define URHO3D_LOGERROR(message) Urho3D::Log::Write(Urho3D::LOG_ERROR, message)
#define URHO3D_LOGRAW(message) Urho3D::Log::WriteRaw(message)
#define URHO3D_LOGTRACEF(format, ...) Urho3D::Log::Write(Urho3D::LOG_TRACE, Urho3D::ToString(format, ##__VA_ARGS__))
#define URHO3D_LOGDEBUGF(format, ...) Urho3D::Log::Write(Urho3D::LOG_DEBUG, Urho3D::ToString(format, ##__VA_ARGS__))
#define URHO3D_LOGINFOF(format, ...) Urho3D::Log::Write(Urho3D::LOG_INFO, Urho3D::ToString(format, ##__VA_ARGS__))
#define URHO3D_LOGWARNINGF(format, ...) Urho3D::Log::Write(Urho3D::LOG_WARNING, Urho3D::ToString(format, ##__VA_ARGS__))
#define URHO3D_LOGERRORF(format, ...) Urho3D::Log::Write(Urho3D::LOG_ERROR, Urho3D::ToString(format, ##__VA_ARGS__))
