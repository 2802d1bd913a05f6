/*
 * Declares the mode bits and the HUD that shows one text per bit. SetMode, Toggle and ToggleAll
 * change the mask and refresh the texts, while the setters for statistics store values that the
 * next Update picks up.
 */
#pragma once

#include "engine/core/Object.h"

#include <map>

namespace Urho3D
{

class Text;
class XMLFile;

// The modes are single bits that can be combined with a bitwise or.
static const unsigned DEBUGHUD_SHOW_NONE = 0x0;
static const unsigned DEBUGHUD_SHOW_STATS = 0x1;
static const unsigned DEBUGHUD_SHOW_MODE = 0x2;
static const unsigned DEBUGHUD_SHOW_PROFILER = 0x4;
static const unsigned DEBUGHUD_SHOW_MEMORY = 0x8;
// Covers statistics, mode and profiler (0x1 + 0x2 + 0x4) but not memory, which ToggleAll therefore
// leaves alone.
static const unsigned DEBUGHUD_SHOW_ALL = 0x7;
// The same three plus the memory bit 0x8.
static const unsigned DEBUGHUD_SHOW_ALL_MEMORY = 0xf;

/// On-screen statistics: frame rate, primitives and batches (top left) and the renderer settings (bottom left).
class DebugHud : public Object
{
    URHO3D_OBJECT(DebugHud, Object);

public:
    explicit DebugHud(Context* context);
    ~DebugHud() override;

    /// Styles the texts with "DebugHudText".
    void SetDefaultStyle(XMLFile* style);
    void SetMode(unsigned mode);
    void Toggle(unsigned mode);
    void ToggleAll();
    void SetUseRendererStats(bool enable) { useRendererStats_ = enable; }
    void SetProfilerMaxDepth(unsigned depth) { profilerMaxDepth_ = depth; }
    void SetProfilerInterval(float interval) { profilerInterval_ = interval; }
    /// An extra line "label value" under the statistics.
    void SetAppStats(const String& label, const String& stats);
    // Returns false if no line with this label existed.
    bool ResetAppStats(const String& label);
    void ClearAppStats() { appStats_.clear(); }
    /// Refreshes the texts from the last frame.
    void Update();

    XMLFile* GetDefaultStyle() const;
    Text* GetStatsText() const { return statsText_; }
    Text* GetModeText() const { return modeText_; }
    Text* GetProfilerText() const { return profilerText_; }
    Text* GetMemoryText() const { return memoryText_; }
    unsigned GetMode() const { return mode_; }
    bool GetUseRendererStats() const { return useRendererStats_; }
    // Zero until the first half second has been measured.
    float GetFps() const { return fps_; }

private:
    void HandlePostUpdate(StringHash eventType, VariantMap& eventData);

    SharedPtr<Text> statsText_;
    SharedPtr<Text> modeText_;
    SharedPtr<Text> profilerText_;
    SharedPtr<Text> memoryText_;
    // Keyed by label, so a label has one line at most.
    std::map<String, String> appStats_;
    unsigned mode_{DEBUGHUD_SHOW_NONE};
    unsigned profilerMaxDepth_{0xffffffffu};
    float profilerInterval_{1.0f};
    float fps_{};
    // Time and frames gathered since fps_ was last computed; both restart from zero together.
    float fpsTime_{};
    unsigned fpsFrames_{};
    bool useRendererStats_{true};
};

}
