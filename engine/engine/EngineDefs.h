/*
 * Defines the hashed keys that name engine options in a VariantMap, the kind of map
 * Engine::Initialize takes and Engine::HasParameter and Engine::GetParameter search. A key is
 * built from its quoted text, so the code that sets an option and the code that reads it must
 * agree on that text, not on the constant's name. The constants carry no option values; a caller
 * of GetParameter passes its own fallback.
 */
#pragma once

#include "engine/core/StringHash.h"

namespace Urho3D
{

/* Being static, these constants exist once in each source file that includes the header, which
   avoids duplicate definitions at link time. Copies of a key still match because they hash the
   same text, so compare them by value and not by address. */
static const StringHash EP_AUTOLOAD_PATHS("AutoloadPaths");
static const StringHash EP_BORDERLESS("Borderless");
static const StringHash EP_DUMP_SHADERS("DumpShaders");
static const StringHash EP_FLUSH_GPU("FlushGPU");
static const StringHash EP_FORCE_GL2("ForceGL2");
static const StringHash EP_FRAME_LIMITER("FrameLimiter");
static const StringHash EP_FULL_SCREEN("FullScreen");
static const StringHash EP_HEADLESS("Headless");
static const StringHash EP_HIGH_DPI("HighDPI");
static const StringHash EP_LOG_LEVEL("LogLevel");
static const StringHash EP_LOG_NAME("LogName");
static const StringHash EP_LOG_QUIET("LogQuiet");
static const StringHash EP_LOW_QUALITY_SHADOWS("LowQualityShadows");
static const StringHash EP_MATERIAL_QUALITY("MaterialQuality");
static const StringHash EP_MONITOR("Monitor");
static const StringHash EP_MULTI_SAMPLE("MultiSample");
static const StringHash EP_ORIENTATIONS("Orientations");
static const StringHash EP_REFRESH_RATE("RefreshRate");
static const StringHash EP_RENDER_PATH("RenderPath");
static const StringHash EP_RESOURCE_PACKAGES("ResourcePackages");
static const StringHash EP_RESOURCE_PATHS("ResourcePaths");
static const StringHash EP_RESOURCE_PREFIX_PATHS("ResourcePrefixPaths");
static const StringHash EP_SHADOWS("Shadows");
static const StringHash EP_SOUND("Sound");
static const StringHash EP_SOUND_BUFFER("SoundBuffer");
static const StringHash EP_SOUND_INTERPOLATION("SoundInterpolation");
static const StringHash EP_SOUND_MIX_RATE("SoundMixRate");
static const StringHash EP_SOUND_STEREO("SoundStereo");
static const StringHash EP_TEXTURE_ANISOTROPY("TextureAnisotropy");
static const StringHash EP_TEXTURE_FILTER_MODE("TextureFilterMode");
static const StringHash EP_TEXTURE_QUALITY("TextureQuality");
static const StringHash EP_TOUCH_EMULATION("TouchEmulation");
static const StringHash EP_TRIPLE_BUFFER("TripleBuffer");
static const StringHash EP_VSYNC("VSync");
static const StringHash EP_WINDOW_HEIGHT("WindowHeight");
static const StringHash EP_WINDOW_ICON("WindowIcon");
static const StringHash EP_WINDOW_POSITION_X("WindowPositionX");
static const StringHash EP_WINDOW_POSITION_Y("WindowPositionY");
static const StringHash EP_WINDOW_RESIZABLE("WindowResizable");
static const StringHash EP_WINDOW_TITLE("WindowTitle");
static const StringHash EP_WINDOW_WIDTH("WindowWidth");
static const StringHash EP_WORKER_THREADS("WorkerThreads");

}
