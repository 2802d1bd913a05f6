/*
 * Gives resource tests a working cache without opening a window. SetUp makes an empty folder,
 * registers the subsystems and resource types in a new context and adds the folder to the cache;
 * tests then write files into it and load them by relative name. TearDown undoes this in reverse.
 */
#pragma once

#include "engine/core/Context.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Technique.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TextureCube.h"
#include "engine/io/File.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

#include "engine_TestLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

/// A context with a resource cache over a fresh temporary folder and the graphics resource types,
/// without a window.
class GraphicsResourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace Urho3D;
        // Process id and test name keep test processes running side by side out of each other's
        // folders.
        dir_ = std::filesystem::temp_directory_path() /
            ("tollarvik_gfx_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that was cut short may have left files under the same name.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        context_ = new Context();
        context_->RegisterSubsystem(new Log(context_));
        context_->GetSubsystem<Log>()->SetQuiet(true);
        context_->RegisterSubsystem(new FileSystem(context_));
        context_->RegisterSubsystem(new ResourceCache(context_));
        XMLFile::RegisterObject(context_);
        context_->RegisterFactory<Image>();
        context_->RegisterFactory<Model>();
        context_->RegisterFactory<Material>();
        context_->RegisterFactory<Technique>();
        context_->RegisterFactory<Shader>();
        context_->RegisterFactory<Texture2D>();
        context_->RegisterFactory<TextureCube>();
        log_ = new TestLog(context_);
        cache_ = context_->GetSubsystem<ResourceCache>();
        ASSERT_TRUE(cache_->AddResourceDir(Path()));
    }

    void TearDown() override
    {
        log_.Reset();
        context_.Reset();
        std::filesystem::remove_all(dir_);
    }

    // With no name, this is the folder itself.
    Urho3D::String Path(const std::string& name = std::string()) const { return Urho3D::String((dir_ / name).string()); }

    void WriteText(const std::string& name, const std::string& text) const
    {
        // Opening a stream doesn't create missing folders, so they are made first.
        std::filesystem::create_directories((dir_ / name).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(dir_ / name) << text;
    }

    std::filesystem::path dir_;
    Urho3D::SharedPtr<Urho3D::Context> context_;
    Urho3D::SharedPtr<TestLog> log_;
    Urho3D::ResourceCache* cache_{};
};
