/*
 * Formats messages, keeps the latest in memory and sends them to the console and an optional file
 * before announcing them as an event. The static writers find the Log through logInstance, which
 * the constructor sets, and fall back to plain console output without one. Open, Close and
 * WriteInternal hold one mutex around the file and stored text, while the event goes out only on
 * the thread that built the Log.
 */
#include "engine/io/Log.h"

#include "engine/core/Timer.h"
#include "engine/io/IOEvents.h"

namespace Urho3D
{

namespace
{

Log* logInstance = nullptr;

const char* LevelPrefix(int level)
{
    switch (level)
    {
    case LOG_TRACE: return "TRACE";
    case LOG_DEBUG: return "DEBUG";
    case LOG_INFO: return "INFO";
    case LOG_WARNING: return "WARNING";
    case LOG_ERROR: return "ERROR";
    default: return "";
    }
}

#ifdef NDEBUG
constexpr int DEFAULT_LEVEL = LOG_INFO;
#else
constexpr int DEFAULT_LEVEL = LOG_DEBUG;
#endif

const size_t MAX_RECENT_MESSAGES = 256;

}

Log::Log(Context* context) :
    Object(context),
    level_(DEFAULT_LEVEL),
    mainThread_(std::this_thread::get_id())
{
    logInstance = this;
}

Log::~Log()
{
    Close();
    // A newer Log may have taken over the pointer, so it is cleared only if still ours.
    if (logInstance == this)
        logInstance = nullptr;
}

bool Log::Open(const String& fileName)
{
    if (fileName.Empty())
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // Reopening the current file succeeds without truncating what was already written.
    if (file_ && fileName_ == fileName)
        return true;
    if (file_)
    {
        fclose(file_);
        file_ = nullptr;
    }
    file_ = fopen(fileName.CString(), "w");
    if (!file_)
    {
        // Printed directly, since Log::Write would lock mutex_ again on this thread, and
        // std::mutex is not recursive.
        fprintf(stderr, "ERROR: Failed to create log file %s\n", fileName.CString());
        fileName_.Clear();
        return false;
    }
    fileName_ = fileName;
    return true;
}

void Log::Close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_)
    {
        fclose(file_);
        file_ = nullptr;
    }
    fileName_.Clear();
}

void Log::SetLevel(int level)
{
    // LOG_NONE is accepted and silences Write; LOG_RAW is refused.
    if (level < LOG_TRACE || level > LOG_NONE)
        return;
    level_ = level;
}

String Log::GetLastMessage() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lastMessage_;
}

std::deque<std::pair<int, String>> Log::GetRecentMessages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return recentMessages_;
}

void Log::Write(int level, const String& message)
{
    if (level < LOG_TRACE || level >= LOG_NONE)
        return;

    if (!logInstance)
    {
        if (level >= DEFAULT_LEVEL)
            fprintf(stderr, "%s: %s\n", LevelPrefix(level), message.CString());
        return;
    }
    if (level < logInstance->level_)
        return;

    String line = String(LevelPrefix(level)) + ": " + message;
    if (logInstance->timeStamp_)
        line = "[" + Time::GetTimeStamp() + "] " + line;
    logInstance->WriteInternal(level, line, message);
}

// Skips the level filter, prefix and time stamp. No line break is added unless error is set while
// a Log exists, since the message then counts as LOG_ERROR.
void Log::WriteRaw(const String& message, bool error)
{
    if (!logInstance)
    {
        fputs(message.CString(), error ? stderr : stdout);
        return;
    }
    logInstance->WriteInternal(error ? LOG_ERROR : LOG_RAW, message, message);
}

void Log::WriteInternal(int level, const String& line, const String& message)
{
    bool raw = level == LOG_RAW;
    {
        // The lock ends with this block, before the event is sent, so a handler can log or call
        // GetLastMessage without deadlocking.
        std::lock_guard<std::mutex> lock(mutex_);
        lastMessage_ = message;
        recentMessages_.emplace_back(level, message);
        if (recentMessages_.size() > MAX_RECENT_MESSAGES)
            recentMessages_.pop_front();
        if (!quiet_ || level == LOG_ERROR)
        {
            FILE* out = (raw && !quiet_) ? stdout : stderr;
            fputs(line.CString(), out);
            if (!raw)
                fputc('\n', out);
            fflush(out);
        }
        if (file_)
        {
            fputs(line.CString(), file_);
            if (!raw)
                fputc('\n', file_);
            // Flushed after every message so that the lines already written survive a crash of the
            // program.
            fflush(file_);
        }
    }

    // A message logged by a handler is still written and stored but not announced, which stops
    // endless recursion; the same holds for messages from other threads.
    if (inWrite_ || std::this_thread::get_id() != mainThread_)
        return;
    inWrite_ = true;
    VariantMap& eventData = GetEventDataMap();
    eventData[LogMessage::P_MESSAGE] = message;
    eventData[LogMessage::P_LEVEL] = level;
    SendEvent(E_LOGMESSAGE, eventData);
    inWrite_ = false;
}

}
