#pragma once

#include "app/Brimlok.h"
#include "definitions/DeviceDefs.h"
#include "definitions/EngineDef.h"
#include "definitions/EngineDefs.h"
#include "definitions/MapData.h"
#include "definitions/ObjectDefs.h"
#include "definitions/ShipDefs.h"

#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/resource/ResourceCache.h"

#include <gtest/gtest.h>

#include <string>

/// The game's data as the program reads it: the build's copy of Data/, loaded through the same
/// loaders and the same resource cache that Brimlok::Start uses.
class ContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        context_ = new Urho3D::Context();
        app_ = new Brimlok(context_);
        app_->dataPath = DataDir();
        // A headless engine registers the resource types and gives the cache the build's folders.
        Urho3D::VariantMap parameters;
        parameters[Urho3D::EP_HEADLESS] = true;
        parameters[Urho3D::EP_LOG_NAME] = "";
        parameters[Urho3D::EP_LOG_QUIET] = true;
        parameters[Urho3D::EP_RESOURCE_PREFIX_PATHS] = BIN_DIR;
        parameters[Urho3D::EP_RESOURCE_PATHS] = "Data;CoreData";
        ASSERT_TRUE(app_->GetEngine()->Initialize(parameters));
    }
    void TearDown() override
    {
        app_.Reset();
        context_.Reset();
        gApp = nullptr;
        Reset();
    }
    static void Reset()
    {
        deviceCatalog.clear();
        shipCatalog.clear();
        mapList.clear();
    }
    static std::string DataDir() { return std::string(BIN_DIR) + "/Data/"; }

    /// Every data file, in the order Start reads them.
    void LoadAll()
    {
        LoadMapList(app_->dataPath + "Game/map/maps.xml");
        for (const char* file : {"Game/engine/adv.xml", "Game/engine/unit.xml", "Game/engine/boss.xml"})
            LoadEngineDefs(file, app_->engineDefs, app_->engineDefIndex);
        for (const char* file : {"Game/object/adv.xml", "Game/object/unit.xml", "Game/object/boss.xml"})
            LoadObjectDefs(app_->dataPath + file, app_->objectDefs, app_->objectDefIndex);
        LoadDeviceDefs(app_->dataPath + "Game/ship/device.xml");
        LoadShipDefs(app_->dataPath + "Game/ship/ship.xml");
    }

    const EngineDef* Template(const std::string& id) const
    {
        auto found = app_->engineDefIndex.find(id);
        return found == app_->engineDefIndex.end() ? nullptr : app_->engineDefs[found->second].get();
    }

    Urho3D::SharedPtr<Urho3D::Context> context_;
    Urho3D::SharedPtr<Brimlok> app_;
};
