/*
 * Starts one headless engine the first time a target asks for it and hands out its application
 * object, context and scratch folder. The accessors go through one static object, so the first
 * call pays for the start-up and later ones get the same engine. Inputs for loaders that take a
 * path are written to the scratch folder, which is also a resource folder, so they can be found by
 * bare name too.
 */
#include "FuzzSupport.h"

#include "app/Brimlok.h"

#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/ui/UI.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Urho3D;

namespace
{

struct FuzzWorld
{
    FuzzWorld()
    {
        // The process id in the name keeps fuzzers running side by side out of each other's files.
        scratch_ = (std::filesystem::temp_directory_path() / ("tollarvik-fuzz-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(scratch_);
        context_ = new Context();
        app_ = new Brimlok(context_);
        VariantMap parameters;
        parameters[EP_HEADLESS] = true;
        parameters[EP_LOG_NAME] = "";
        // Millions of runs would each log their failure; TOLLARVIK_FUZZ_LOG=1 shows every line when
        // looking at one input.
        const bool showLog = std::getenv("TOLLARVIK_FUZZ_LOG") != nullptr;
        parameters[EP_LOG_QUIET] = !showLog;
        parameters[EP_LOG_LEVEL] = showLog ? LOG_DEBUG : LOG_NONE;
        parameters[EP_FRAME_LIMITER] = false;
        parameters[EP_RESOURCE_PREFIX_PATHS] = String(BIN_DIR) + "/";
        if (!context_->GetSubsystem<Engine>()->Initialize(parameters))
        {
            std::fprintf(stderr, "fuzz: the headless engine did not start\n");
            std::abort();
        }
        context_->GetSubsystem<ResourceCache>()->AddResourceDir(String(scratch_));
        if (UI* ui = context_->GetSubsystem<UI>())
            ui->GetRoot()->SetSize(1024, 768);
    }

    ~FuzzWorld()
    {
        // With an error code remove_all reports failure without a filesystem exception, which
        // would end the program if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    std::string scratch_;
    SharedPtr<Context> context_;
    SharedPtr<Brimlok> app_;
};

FuzzWorld& World()
{
    static FuzzWorld world;
    return world;
}

}

Brimlok* FuzzApp()
{
    return World().app_;
}

Context* FuzzContext()
{
    return World().context_;
}

const std::string& FuzzScratchDir()
{
    return World().scratch_;
}

std::string FuzzWriteFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzScratchDir() + "/" + name;
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before a loader opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
        static_cast<std::streamsize>(size));
    return path;
}
