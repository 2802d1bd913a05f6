/*
 * Shows up to four text blocks over the UI, switched by the bits of a mode mask. The post-update
 * event drives it: HandlePostUpdate measures the frame rate and, if some block is switched on,
 * calls Update, which rebuilds the strings of the visible blocks from the renderer, graphics and
 * resource cache. Those subsystems are looked up on each Update, and missing ones give zeros or a
 * placeholder text.
 */
#include "engine/ui/DebugHud.h"

#include "engine/core/Context.h"
#include "engine/core/CoreEvents.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Renderer.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace Urho3D
{

namespace
{

const char* OnOff(bool value)
{
    return value ? "On" : "Off";
}

}

DebugHud::DebugHud(Context* context) :
    Object(context)
{
    // Creates a hidden text and attaches it to the UI root if there is one. SetMode makes it
    // visible later.
    auto makeText = [&](const char* name, VerticalAlignment align) {
        SharedPtr<Text> text(new Text(context));
        text->SetName(name);
        text->SetAlignment(HA_LEFT, align);
        text->SetPriority(100);
        text->SetVisible(false);
        text->SetTextEffect(TE_SHADOW);
        if (UI* ui = GetSubsystem<UI>())
            ui->GetRoot()->AddChild(text);
        return text;
    };
    statsText_ = makeText("DebugHudStats", VA_TOP);
    modeText_ = makeText("DebugHudMode", VA_BOTTOM);
    profilerText_ = makeText("DebugHudProfiler", VA_TOP);
    memoryText_ = makeText("DebugHudMemory", VA_BOTTOM);
    statsText_->SetPosition(4, 4);
    // Bottom-aligned texts are offset from the lower edge, so a negative y moves them up into the
    // screen.
    modeText_->SetPosition(4, -4);
    profilerText_->SetPosition(4, 120);
    memoryText_->SetPosition(4, -24);

    SubscribeToEvent(E_POSTUPDATE, URHO3D_HANDLER(DebugHud, HandlePostUpdate));
}

DebugHud::~DebugHud()
{
    // The UI root shares ownership of the texts, so they must be detached here or they would
    // outlast the HUD.
    statsText_->Remove();
    modeText_->Remove();
    profilerText_->Remove();
    memoryText_->Remove();
}

void DebugHud::SetDefaultStyle(XMLFile* style)
{
    if (!style)
        return;
    for (Text* text : {statsText_.Get(), modeText_.Get(), profilerText_.Get(), memoryText_.Get()})
    {
        text->SetDefaultStyle(style);
        text->SetStyle("DebugHudText", style);
    }
}

XMLFile* DebugHud::GetDefaultStyle() const
{
    // SetDefaultStyle gives the four texts the same file, so asking one of them is enough.
    return statsText_->GetDefaultStyle(false);
}

void DebugHud::SetMode(unsigned mode)
{
    mode_ = mode;
    // Visibility is set before Update, which skips hidden texts; a block just switched on is
    // therefore filled at once.
    statsText_->SetVisible((mode & DEBUGHUD_SHOW_STATS) != 0);
    modeText_->SetVisible((mode & DEBUGHUD_SHOW_MODE) != 0);
    profilerText_->SetVisible((mode & DEBUGHUD_SHOW_PROFILER) != 0);
    memoryText_->SetVisible((mode & DEBUGHUD_SHOW_MEMORY) != 0);
    Update();
}

void DebugHud::Toggle(unsigned mode)
{
    // Exclusive or flips just the given bits: mode 0x3 toggled with 0x1 becomes 0x2.
    SetMode(mode_ ^ mode);
}

void DebugHud::ToggleAll()
{
    // Each bit flips by itself, so a mixed state is inverted rather than switched fully on or off:
    // 0x1 becomes 0x6. The memory bit is outside this mask and keeps its state.
    Toggle(DEBUGHUD_SHOW_ALL);
}

void DebugHud::SetAppStats(const String& label, const String& stats)
{
    // An existing label gets its value replaced. The screen follows at the next Update.
    appStats_[label] = stats;
}

bool DebugHud::ResetAppStats(const String& label)
{
    return appStats_.erase(label) != 0;
}

void DebugHud::HandlePostUpdate(StringHash, VariantMap& eventData)
{
    const float timeStep = eventData[PostUpdate::P_TIMESTEP].GetFloat();
    // Counting goes on while the HUD is hidden, so the rate is already current when it is shown.
    fpsTime_ += timeStep;
    ++fpsFrames_;
    if (fpsTime_ >= 0.5f)
    {
        // The average over at least half a second, which keeps the number readable: 30 frames in
        // 0.5 s give 60. Between two such points fps_ keeps its last value.
        fps_ = fpsFrames_ / fpsTime_;
        fpsTime_ = 0.0f;
        fpsFrames_ = 0;
    }
    if (mode_ != DEBUGHUD_SHOW_NONE)
        Update();
}

void DebugHud::Update()
{
    Graphics* graphics = GetSubsystem<Graphics>();
    Renderer* renderer = GetSubsystem<Renderer>();

    if (statsText_->IsVisible())
    {
        unsigned primitives = 0;
        unsigned batches = 0;
        // The renderer's own counts are used when wanted and available; otherwise the totals come
        // from the graphics subsystem, or stay zero without one.
        if (useRendererStats_ && renderer)
        {
            primitives = renderer->GetNumPrimitives();
            batches = renderer->GetNumBatches();
        }
        else if (graphics)
        {
            primitives = graphics->GetNumPrimitives();
            batches = graphics->GetNumBatches();
        }
        String stats;
        // Adding 0.5 before the cast rounds to the nearest whole number, so 59.7 shows as 60.
        stats.AppendWithFormat("FPS %d\nPrimitives %u\nBatches %u\nViews %u", static_cast<int>(fps_ + 0.5f), primitives,
            batches, renderer ? renderer->GetNumViewports() : 0u);
        // The map is sorted by label, so the extra lines keep a stable order from frame to frame.
        for (const auto& entry : appStats_)
            stats += "\n" + entry.first + " " + entry.second;
        statsText_->SetText(stats);
    }

    if (modeText_->IsVisible())
    {
        String mode;
        if (renderer)
        {
            // Occlusion reads as on when the limit for occluder triangles is above zero.
            mode.AppendWithFormat("Tex:%d Mat:%d Spec:%s Shadows:%s Size:%d Quality:%d Occlusion:%s Instancing:%s API:OpenGL 3.3",
                renderer->GetTextureQuality(), renderer->GetMaterialQuality(), OnOff(renderer->GetSpecularLighting()),
                OnOff(renderer->GetDrawShadows()), renderer->GetShadowMapSize(), static_cast<int>(renderer->GetShadowQuality()),
                OnOff(renderer->GetMaxOccluderTriangles() > 0), OnOff(renderer->GetDynamicInstancing()));
        }
        else
            mode = "No renderer";
        modeText_->SetText(mode);
    }

    if (profilerText_->IsVisible())
        profilerText_->SetText("Profiling not available");

    if (memoryText_->IsVisible())
    {
        ResourceCache* cache = GetSubsystem<ResourceCache>();
        String memory;
        // Dividing by a double keeps the fraction: 1572864 bytes show as 1.5 MB.
        memory.AppendWithFormat("Resource memory %.1f MB", cache ? cache->GetTotalMemoryUse() / (1024.0 * 1024.0) : 0.0);
        memoryText_->SetText(memory);
    }
}

}
