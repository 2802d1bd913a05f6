// Every resource that a data file or the battle names exists in the build's Data folder and loads:
// models, materials with their techniques and textures, particle effects, the sky, icons, cursors,
// sounds and music.

#include "ContentFixture.h"

#include "engine/audio/Sound.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/Image.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

namespace
{

bool ResourceExists(const std::string& name)
{
    return std::filesystem::exists(std::string(BIN_DIR) + "/Data/" + name) ||
        std::filesystem::exists(std::string(BIN_DIR) + "/CoreData/" + name);
}

}

TEST_F(ContentTest, TemplateResourcesExistAndLoad)
{
    LoadAll();
    std::set<std::string> models, materials, effects;
    std::function<void(const EngineDef&)> gather = [&](const EngineDef& def) {
        if (!def.model.empty())
            models.insert(def.model);
        materials.insert(def.material.begin(), def.material.end());
        for (const std::string& entry : def.particalemitter)
            effects.insert(entry.substr(0, entry.find('|')));
        for (const auto& nested : def.subObjects)
            gather(*nested);
    };
    for (const auto& def : app_->engineDefs)
        gather(*def);
    models.insert("Models/Box.mdl");
    materials.insert("Materials/Skybox.xml");

    auto* cache = app_->GetSubsystem<Urho3D::ResourceCache>();
    for (const std::string& name : models)
    {
        EXPECT_TRUE(ResourceExists(name)) << name;
        EXPECT_NE(cache->GetResource<Urho3D::Model>(name.c_str()), nullptr) << name;
    }
    for (const std::string& name : effects)
    {
        EXPECT_TRUE(ResourceExists(name)) << name;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((DataDir() + name).c_str())) << name;
        materials.insert(doc.document_element().child("material").attribute("name").value());
    }
    for (const std::string& name : materials)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ResourceExists(name));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((DataDir() + name).c_str()));
        for (pugi::xml_node technique : doc.document_element().children("technique"))
            EXPECT_TRUE(ResourceExists(technique.attribute("name").value())) << technique.attribute("name").value();
        for (pugi::xml_node texture : doc.document_element().children("texture"))
        {
            const std::string file = texture.attribute("name").value();
            EXPECT_TRUE(ResourceExists(file)) << file;
            // A cube map names its faces beside itself.
            pugi::xml_document cube;
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".xml") == 0 && cube.load_file((DataDir() + file).c_str()))
            {
                for (pugi::xml_node face : cube.document_element().children("face"))
                {
                    EXPECT_TRUE(ResourceExists("Textures/" + std::string(face.attribute("name").value())))
                        << face.attribute("name").value();
                }
            }
        }
        EXPECT_NE(cache->GetResource<Urho3D::Material>(name.c_str()), nullptr);
    }
}

TEST_F(ContentTest, BattleIconsSoundsAndPicturesExist)
{
    LoadAll();
    // The HUD's fixed icons, the title picture, the cursors and the touch controls.
    std::set<std::string> pictures = {"UI/icons/intro.png", "UI/Icons/cursor_ptr.png", "UI/Icons/empty.png",
        "Textures/TouchInput.png"};
    for (const char* icon : {"repair", "empty", "speed", "ammo", "battery", "gun1", "gun2", "gun3", "laser1", "plasma1"})
        pictures.insert(std::string("UI/icons/") + icon + ".png");
    for (const auto& ship : shipCatalog)
    {
        // The menu shows the ship's "icon", the HUD the ship id followed by ".png".
        pictures.insert("UI/icons/" + ship->icon);
        pictures.insert("UI/icons/" + ship->id + ".png");
        // The item icon shows the entry; a weapon entry becomes the weapon icon when fitted.
        for (const std::string& entry : ship->fen)
            pictures.insert("UI/icons/" + entry + ".png");
    }
    for (const char* ship : {"ship01", "ship02", "ship03"})
        for (const DeviceDef& device : FindObjectDef(ship)->deviceDefs)
            pictures.insert("UI/icons/" + device.id + ".png");
    auto* cache = app_->GetSubsystem<Urho3D::ResourceCache>();
    for (const std::string& name : pictures)
    {
        EXPECT_TRUE(ResourceExists(name)) << name;
        EXPECT_NE(cache->GetResource<Urho3D::Image>(name.c_str()), nullptr) << name;
    }
    for (const char* sound : {"Music/brimlok.ogg", "Sound/explosion.ogg", "Sound/get.ogg", "Sound/rocker.ogg",
             "Sound/shoot.ogg", "Sound/laser.ogg", "Sound/plasma.ogg", "Sound/bossbang.ogg"})
    {
        EXPECT_TRUE(ResourceExists(sound)) << sound;
        EXPECT_NE(cache->GetResource<Urho3D::Sound>(sound), nullptr) << sound;
    }
    auto* music = cache->GetResource<Urho3D::Sound>("Music/brimlok.ogg");
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->GetLength(), 60.0f) << "the music loop lasts at least a minute";
}

// A beam's ray starts one unit ahead of its owner plus the ammunition offset and damages whatever it
// meets first, the owner's own model included; so it must start beyond the owner's model.
TEST_F(ContentTest, BeamsStartAheadOfTheirOwners)
{
    LoadAll();
    auto* cache = app_->GetSubsystem<Urho3D::ResourceCache>();
    int beams = 0;
    for (const auto& def : app_->objectDefs)
        for (const DeviceDef& entry : def->deviceDefs)
        {
            const DeviceDef* device = FindDeviceDef(entry.id);
            if (!device || device->type != "beam")
                continue;
            const EngineDef* owner = Template(def->id);
            ASSERT_NE(owner, nullptr) << def->id;
            auto* model = cache->GetResource<Urho3D::Model>(owner->model.c_str());
            ASSERT_NE(model, nullptr) << owner->model;
            const Urho3D::BoundingBox& box = model->GetBoundingBox();
            const float nose = std::max(std::abs(box.max_.z_), std::abs(box.min_.z_)) * owner->scale.z_;
            for (const AmmoDef& ammo : device->ammoDefs)
            {
                ++beams;
                EXPECT_GT(1.0f + std::abs(ammo.pos.z_), nose) << def->id << " fires " << device->id;
            }
        }
    EXPECT_GE(beams, 3);
}
