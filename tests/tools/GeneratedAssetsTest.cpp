// The build generates sounds, pictures and models into bin/Data; these tests load them the way the
// game does, through a headless engine's resource cache, together with the committed materials and
// particle effects, and check every resource name the game data refers to.

#include "engine/audio/Sound.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/Technique.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/io/IOEvents.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace Urho3D;

namespace
{

/// Remembers every error the engine logs.
class ErrorLog : public Object
{
    URHO3D_OBJECT(ErrorLog, Object);

public:
    explicit ErrorLog(Context* context) : Object(context)
    {
        // The handler runs for each message logged while this object lives, but keeps only those
        // whose level is exactly LOG_ERROR, so warnings do not fail a test.
        SubscribeToEvent(E_LOGMESSAGE, [this](StringHash, VariantMap& eventData) {
            if (eventData[LogMessage::P_LEVEL].GetInt() == LOG_ERROR)
                errors_.push_back(eventData[LogMessage::P_MESSAGE].GetString().CString());
        });
    }

    // Emptied before each test and read after it, so an error counts against the test during which
    // it was logged.
    std::vector<std::string> errors_;
};

/// The sound's samples in memory: a sound that is decoded while it plays is decoded whole here.
SharedPtr<Sound> WholeSound(Context* context, Sound* sound)
{
    // A null sound comes back as a null pointer, so callers can pass a failed cache lookup
    // straight in and check once. A sound that is not compressed is returned itself, not copied.
    if (!sound || !sound->IsCompressed())
        return SharedPtr<Sound>(sound);
    const std::vector<unsigned char>& data = sound->GetCompressedData();
    DecodedSound decoded;
    String error;
    // A failed decode also gives null; the text in error is dropped, and the caller's null check
    // is what reports it.
    if (!DecodeOggVorbis(data.data(), static_cast<unsigned>(data.size()), decoded, error))
        return SharedPtr<Sound>();
    // The samples go into a new Sound, so the one held by the cache stays compressed for later
    // users.
    SharedPtr<Sound> whole(new Sound(context));
    whole->SetFormat(decoded.frequency_, decoded.sixteenBit_, decoded.stereo_);
    whole->SetData(decoded.data_.data(), static_cast<unsigned>(decoded.data_.size()));
    return whole;
}

/// What the engine templates name, gathered from every template at any depth.
struct TemplateNames
{
    std::set<std::string> models;
    std::set<std::string> materials;
    std::set<std::string> effects;
    /// Model name -> the most materials any template gives it.
    std::vector<std::pair<std::string, size_t>> materialCounts;
};

// Walks the object elements depth first and adds to names, so one TemplateNames can gather several
// files. A null parent has no children and adds nothing.
void Collect(const pugi::xml_node& parent, TemplateNames& names)
{
    for (pugi::xml_node object : parent.children("object"))
    {
        const std::string model = object.child_value("model");
        size_t materials = 0;
        for (pugi::xml_node material : object.children("material"))
        {
            // The set folds repeated materials into one, while the count below includes each
            // repeat, because it stands for the slots this object fills.
            names.materials.insert(material.child_value());
            ++materials;
        }
        // child_value gives an empty string when the element is missing, so an object without a
        // model adds no model name and no count.
        if (!model.empty())
        {
            names.models.insert(model);
            // One entry is added per object, not per model: a model used by two objects appears
            // twice, with both counts, and the reader must check them all.
            names.materialCounts.emplace_back(model, materials);
        }
        const std::string emitter = object.child_value("particalemitter");
        // Only the part before the first '|' is the resource name: "a|b" gives "a". Without a '|',
        // find returns npos and substr keeps the whole text.
        if (!emitter.empty())
            names.effects.insert(emitter.substr(0, emitter.find('|')));
        Collect(object, names);
    }
}

std::string DataPath(const std::string& name)
{
    // Gives a file system path for pugixml, which reads the data directly and not through the
    // resource cache.
    return std::string(BIN_DIR) + "/Data/" + name;
}

TemplateNames ReadTemplates()
{
    TemplateNames names;
    for (const char* file : {"adv.xml", "unit.xml", "boss.xml"})
    {
        pugi::xml_document document;
        // EXPECT and not ASSERT, since ASSERT needs a function returning void. After a failed load
        // the document element is null or partial, and the remaining files are still read.
        EXPECT_TRUE(document.load_file(DataPath(std::string("Game/engine/") + file).c_str())) << file;
        Collect(document.document_element(), names);
    }
    return names;
}

/// Every icon name the battle builds from data: device ids, ship ids and icons, item entries.
std::set<std::string> DataIconNames()
{
    std::set<std::string> names;
    pugi::xml_document devices;
    EXPECT_TRUE(devices.load_file(DataPath("Game/ship/device.xml").c_str()));
    // Devices have no icon field read here: the file name is the id with ".png" added.
    for (pugi::xml_node device : devices.document_element().children("device"))
        names.insert(std::string(device.child_value("id")) + ".png");
    pugi::xml_document ships;
    EXPECT_TRUE(ships.load_file(DataPath("Game/ship/ship.xml").c_str()));
    for (pugi::xml_node ship : ships.document_element().children("ship"))
    {
        names.insert(std::string(ship.child_value("id")) + ".png");
        // The icon value is used as it stands, so it must already carry its extension, unlike the
        // ids and the fen entries, which get ".png" added.
        names.insert(ship.child_value("icon"));
        for (pugi::xml_node entry : ship.children("fen"))
            names.insert(std::string(entry.child_value()) + ".png");
    }
    return names;
}

// One headless engine serves all the tests of the suite, while the list of logged errors starts
// afresh for each test.
class GeneratedAssetsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        context_ = new Context();
        engine_ = new Engine(context_);
        VariantMap parameters;
        parameters[EP_HEADLESS] = true;
        parameters[EP_LOG_NAME] = "";
        parameters[EP_LOG_QUIET] = true;
        // The two resource folders below are looked up under this prefix, so the tests do not
        // depend on the working directory.
        parameters[EP_RESOURCE_PREFIX_PATHS] = BIN_DIR;
        parameters[EP_RESOURCE_PATHS] = "Data;CoreData";
        ASSERT_TRUE(engine_->Initialize(parameters));
        // Created after Initialize, so messages logged during start-up are not collected.
        log_ = new ErrorLog(context_);
    }

    static void TearDownTestSuite()
    {
        // Released in the reverse order of creation: the log listener and the engine were both
        // built on the context, so it goes last.
        log_.Reset();
        engine_.Reset();
        context_.Reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(engine_);
        log_->errors_.clear();
        cache_ = context_->GetSubsystem<ResourceCache>();
    }

    void TearDown() override
    {
        // An error logged by the engine fails the test even if its own expectations all held.
        // ADD_FAILURE does not stop the loop, so each error is reported.
        for (const std::string& error : log_->errors_)
            ADD_FAILURE() << "engine error: " << error;
    }

    static SharedPtr<Context> context_;
    static SharedPtr<Engine> engine_;
    static SharedPtr<ErrorLog> log_;
    // Not owned: the pointer is fetched again from the context before each test.
    ResourceCache* cache_{};
};

SharedPtr<Context> GeneratedAssetsTest::context_;
SharedPtr<Engine> GeneratedAssetsTest::engine_;
SharedPtr<ErrorLog> GeneratedAssetsTest::log_;

TEST_F(GeneratedAssetsTest, SoundsDecodeWithTheirChannelsAndLength)
{
    struct Case
    {
        const char* name;
        bool stereo;
        float minLength, maxLength;
    };
    // Lengths are ranges in seconds, which leaves room to change a sound without touching the
    // test.
    const Case cases[] = {
        {"Sound/explosion.ogg", false, 0.8f, 2.0f},
        {"Sound/get.ogg", false, 0.3f, 1.0f},
        {"Sound/rocker.ogg", false, 0.5f, 1.5f},
        {"Sound/shoot.ogg", false, 0.05f, 0.4f},
        {"Sound/laser.ogg", false, 0.2f, 0.8f},
        {"Sound/plasma.ogg", false, 0.3f, 1.0f},
        {"Sound/bossbang.ogg", false, 2.0f, 5.0f},
        {"Music/brimlok.ogg", true, 60.0f, 120.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedPtr<Sound> sound = WholeSound(context_, cache_->GetResource<Sound>(c.name));
        // The dereferences below need this. A failed ASSERT leaves the whole test, so the sounds
        // after it in the table are not checked.
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetFrequency(), 44100u);
        EXPECT_EQ(sound->IsStereo(), c.stereo);
        EXPECT_GE(sound->GetLength(), c.minLength);
        EXPECT_LE(sound->GetLength(), c.maxLength);
        int peak = 0;
        unsigned clipped = 0;
        for (unsigned frame = 0; frame < sound->GetNumFrames(); ++frame)
        {
            // Only channel 0 is measured, so for the stereo music the second channel does not
            // count towards peak or clipping. The sample is an int here, so the absolute value of
            // -32768 fits.
            const int sample = std::abs(sound->GetSample(frame, 0));
            peak = std::max(peak, sample);
            clipped += sample >= 32767;
        }
        // Loud enough to hear, and not clipped flat (the codec may overshoot on a few noise peaks).
        EXPECT_GT(peak, 12000);
        // Whole-number division: a one-second sound of 44100 frames may have 22 clipped samples,
        // and one shorter than 2000 frames may have none.
        EXPECT_LE(clipped, sound->GetNumFrames() / 2000);
    }
}

TEST_F(GeneratedAssetsTest, MusicLoopsWithoutAJump)
{
    SharedPtr<Sound> music = WholeSound(context_, cache_->GetResource<Sound>("Music/brimlok.ogg"));
    ASSERT_NE(music, nullptr);
    // Needs at least one frame, as the count is unsigned and zero would wrap round.
    const unsigned last = music->GetNumFrames() - 1;
    // A looping sound plays its first frame right after its last, so a large step between the two
    // would be heard as a click. The limit of 3000 is about a tenth of full scale.
    for (unsigned channel = 0; channel < 2; ++channel)
        EXPECT_LT(std::abs(music->GetSample(last, channel) - music->GetSample(0, channel)), 3000) << channel;
}

TEST_F(GeneratedAssetsTest, PicturesHaveTheirSizes)
{
    struct Case
    {
        std::string name;
        int width, height;
    };
    std::vector<Case> cases = {
        {"UI/icons/intro.png", 1024, 768},
        {"UI/Icons/cursor_ptr.png", 64, 64},
        {"UI/Icons/empty.png", 64, 64},
        {"Textures/TouchInput.png", 256, 256},
    };
    for (const char* icon : {"repair", "empty", "speed", "ammo", "battery", "gun1", "gun2", "gun3", "laser1", "plasma1"})
        cases.push_back({std::string("UI/icons/") + icon + ".png", 128, 128});
    // The names come from the game data, so a new device or ship entry is checked without editing
    // this list. A name also listed above is merely checked twice.
    for (const std::string& icon : DataIconNames())
        cases.push_back({"UI/icons/" + icon, 128, 128});
    // The rfind call below, limited to position 0, is true only for names that begin with
    // "UI/Icons/"; the others are loaded as textures.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The types the game asks for: the cache tells names apart regardless of case, and
        // "UI/icons/empty.png" (a texture) differs from "UI/Icons/empty.png" (a cursor image).
        if (c.name.rfind("UI/Icons/", 0) == 0)
        {
            Image* image = cache_->GetResource<Image>(c.name.c_str());
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->GetWidth(), c.width);
            EXPECT_EQ(image->GetHeight(), c.height);
            // Four components mean an alpha channel, which a cursor needs for its clear parts.
            EXPECT_EQ(image->GetComponents(), 4u);
        }
        else
        {
            Texture2D* texture = cache_->GetResource<Texture2D>(c.name.c_str());
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->GetWidth(), c.width);
            EXPECT_EQ(texture->GetHeight(), c.height);
        }
    }
}

TEST_F(GeneratedAssetsTest, CursorsShowAnArrowAtTheTopLeftAndNothing)
{
    Image* pointer = cache_->GetResource<Image>("UI/Icons/cursor_ptr.png");
    Image* empty = cache_->GetResource<Image>("UI/Icons/empty.png");
    ASSERT_NE(pointer, nullptr);
    ASSERT_NE(empty, nullptr);
    // The hot spot is the top-left corner: the arrow's tip is there, the far corners are clear.
    EXPECT_GT(pointer->GetPixel(3, 6).a_, 0.9f);
    EXPECT_GT(pointer->GetPixel(6, 20).r_, 0.8f);
    EXPECT_LT(pointer->GetPixel(60, 4).a_, 0.05f);
    EXPECT_LT(pointer->GetPixel(4, 60).a_, 0.05f);
    // ASSERT stops at the first pixel that is not fully clear; EXPECT could report thousands for
    // one wrong picture.
    for (int y = 0; y < empty->GetHeight(); ++y)
        for (int x = 0; x < empty->GetWidth(); ++x)
            ASSERT_EQ(empty->GetPixel(x, y).a_, 0.0f) << x << "," << y;
}

TEST_F(GeneratedAssetsTest, TemplateModelsLoadWithAGeometryPerMaterial)
{
    const TemplateNames names = ReadTemplates();
    // With no names the loop below would check nothing and the test would pass.
    ASSERT_FALSE(names.models.empty());
    for (const std::string& name : names.models)
    {
        SCOPED_TRACE(name);
        Model* model = cache_->GetResource<Model>(name.c_str());
        ASSERT_NE(model, nullptr);
        const Vector3 size = model->GetBoundingBox().Size();
        EXPECT_GT(size.x_, 0.1f);
        // The beam is flat blades, so that its own ray passes over it; the plane under a shot's glow
        // is flat for the same reason, so that beams pass over the glow to the shot.
        if (name != "Models/Beam.mdl" && name != "Models/Plane.mdl")
        {
            EXPECT_GT(size.y_, 0.1f);
        }
        EXPECT_GT(size.z_, 0.1f);
        // Bosses are built at their battle size and the beam is ten units long, the length its
        // device scales from; nothing else comes near that.
        EXPECT_LT(size.Length(), 12.0f);
        // The list may hold several counts for this model, and each must be met: with entries of 1
        // and 3 materials it needs at least 3 geometries. Extra geometries are allowed.
        for (const auto& [modelName, materials] : names.materialCounts)
        {
            if (modelName == name)
            {
                EXPECT_GE(model->GetNumGeometries(), materials);
            }
        }
        for (unsigned i = 0; i < model->GetNumGeometries(); ++i)
        {
            // The second argument is the level of detail; only level 0 is checked.
            Geometry* geometry = model->GetGeometry(i, 0);
            ASSERT_NE(geometry, nullptr);
            EXPECT_GT(geometry->GetIndexCount(), 0u) << "geometry " << i;
        }
    }
}

TEST_F(GeneratedAssetsTest, PrimitivesAreUnitSizedAndFaceOutwards)
{
    for (const char* name : {"Models/Box.mdl", "Models/Sphere.mdl", "Models/Cylinder.mdl", "Models/Cone.mdl",
             "Models/Plane.mdl"})
    {
        SCOPED_TRACE(name);
        Model* model = cache_->GetResource<Model>(name);
        ASSERT_NE(model, nullptr);
        const BoundingBox& box = model->GetBoundingBox();
        // In x and z the shape must be centred on the origin as well as one unit wide; in y only
        // the height is checked here.
        EXPECT_NEAR(box.min_.x_, -0.5f, 1e-4f);
        EXPECT_NEAR(box.max_.x_, 0.5f, 1e-4f);
        EXPECT_NEAR(box.min_.z_, -0.5f, 1e-3f);
        EXPECT_NEAR(box.max_.z_, 0.5f, 1e-3f);
        const bool flat = std::strcmp(name, "Models/Plane.mdl") == 0;
        EXPECT_NEAR(box.max_.y_ - box.min_.y_, flat ? 0.0f : 1.0f, 1e-4f);

        // Front faces are clockwise from outside: the edge cross product points away from the
        // centre of these convex shapes (up, for the plane).
        Geometry* geometry = model->GetGeometry(0, 0);
        ASSERT_NE(geometry, nullptr);
        const VertexBuffer* vertices = geometry->GetVertexBuffer(0);
        const IndexBuffer* indices = geometry->GetIndexBuffer();
        // The checks below read the vertices and indices from the copies kept in main memory, so
        // both buffers must have one.
        ASSERT_TRUE(vertices && vertices->GetShadowData() && indices && indices->GetShadowData());
        // Reads the first three floats of a vertex, so the position must be the first element of
        // the vertex layout. Copying with memcpy avoids any demand on alignment.
        auto position = [&](unsigned index) {
            Vector3 p;
            std::memcpy(&p, vertices->GetShadowData() + index * vertices->GetVertexSize(), sizeof p);
            return p;
        };
        // Indices are stored as 2 or 4 bytes each; both are widened to unsigned so the loop below
        // need not care.
        auto index = [&](unsigned i) {
            if (indices->GetIndexSize() == 2)
            {
                unsigned short value;
                std::memcpy(&value, indices->GetShadowData() + i * 2, sizeof value);
                return static_cast<unsigned>(value);
            }
            unsigned value;
            std::memcpy(&value, indices->GetShadowData() + i * 4, sizeof value);
            return value;
        };
        int inward = 0;
        // Takes three indices at a time from the geometry's own range; the i + 2 test keeps a
        // leftover of one or two indices from being read as a triangle.
        for (unsigned i = geometry->GetIndexStart(); i + 2 < geometry->GetIndexStart() + geometry->GetIndexCount(); i += 3)
        {
            const Vector3 a = position(index(i)), b = position(index(i + 1)), c = position(index(i + 2));
            // The middle of a triangle, taken as a vector from the origin, points outwards only
            // while the origin lies inside the shape. The plane passes through the origin, so it
            // needs a fixed direction.
            const Vector3 outward = flat ? Vector3::UP : (a + b + c) / 3.0f;
            // For the plane, a = (0,0,0), b = (0,0,1), c = (1,0,0) gives the cross product
            // (0,1,0), whose dot product with up is 1, so it faces outwards. Swapping b and c
            // gives -1. A triangle with no area gives 0 and is counted as inward too.
            if ((b - a).CrossProduct(c - a).DotProduct(outward) <= 0.0f)
                ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

TEST_F(GeneratedAssetsTest, TemplateMaterialsLoadWithTechniquesAndTextures)
{
    std::set<std::string> names = ReadTemplates().materials;
    // Added by hand so that the sky is checked even if no template names it.
    names.insert("Materials/Skybox.xml");
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        Material* material = cache_->GetResource<Material>(name.c_str());
        ASSERT_NE(material, nullptr);
        ASSERT_NE(material->GetTechnique(0), nullptr);
    }
    Material* metal = cache_->GetResource<Material>("Materials/Metal.xml");
    ASSERT_NE(metal, nullptr);
    EXPECT_NE(metal->GetTexture(TU_DIFFUSE), nullptr);

    Material* sky = cache_->GetResource<Material>("Materials/Skybox.xml");
    ASSERT_NE(sky, nullptr);
    // The cast gives null both for a missing texture and for one that is not a cube, so the next
    // check covers the two cases.
    auto* cube = dynamic_cast<TextureCube*>(sky->GetTexture(TU_DIFFUSE));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetWidth(), 512);
}

TEST_F(GeneratedAssetsTest, TemplateParticleEffectsLoadWithTheirMaterial)
{
    const std::set<std::string> names = ReadTemplates().effects;
    // Guards against passing with nothing checked, should the templates yield no effect names.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        ParticleEffect* effect = cache_->GetResource<ParticleEffect>(name.c_str());
        ASSERT_NE(effect, nullptr);
        EXPECT_GT(effect->GetNumParticles(), 0u);
        // ASSERT, because the next line goes through the material to reach its texture.
        ASSERT_NE(effect->GetMaterial(), nullptr);
        EXPECT_NE(effect->GetMaterial()->GetTexture(TU_DIFFUSE), nullptr);
    }
}

}
