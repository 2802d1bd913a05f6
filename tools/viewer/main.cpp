// Renders the game's objects the way the battle camera sees them, for looking at the content while
// it is made: one picture of a battle line-up and one close-up per engine template.
// Usage: contentview <program folder with Data/ and CoreData/> <output folder> [template ids...]
// Needs a display (run it under xvfb-run). It builds the nodes from the templates itself, with the
// same transform, model, material, light and emitter rules as the game, and places the child units
// of the object definitions where the game spawns them.

#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/RenderPath.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Skybox.h"
#include "engine/graphics/StaticModel.h"
#include "engine/graphics/Viewport.h"
#include "engine/graphics/Zone.h"
#include "engine/math/Random.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"
#include "engine/scene/Scene.h"

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Urho3D;
namespace fs = std::filesystem;

namespace
{

// Needs three readable numbers; with fewer, the whole fallback is returned and not a partly filled
// vector. Build relies on this to tell a single scale from a scale per axis.
Vector3 ReadVector(const char* text, const Vector3& fallback)
{
    std::istringstream in(text);
    Vector3 v;
    if (in >> v.x_ >> v.y_ >> v.z_)
        return v;
    return fallback;
}

// One child entry of an object definition: which template to place, its offset from the parent
// unit, and a grid of copies along x and z. Both repeat counts at zero mean a single copy.
struct ChildUnit
{
    std::string id;
    Vector3 pos;
    int repeatX{}, repeatZ{};
    float stepX{}, stepZ{};
};

// Reads the templates and child entries once, then builds node trees from them on request. Place
// handles a whole unit with its child units, while Build turns one template and its nested objects
// into nodes and components.
class Viewer
{
public:
    Viewer(Context* context, const fs::path& data) : context_(context), cache_(context->GetSubsystem<ResourceCache>())
    {
        for (const char* file : {"adv.xml", "unit.xml", "boss.xml"})
        {
            // Held by pointer so that the documents keep their address while the vector grows; the
            // node handles stored below point into them.
            auto& doc = templateDocs_.emplace_back(std::make_unique<pugi::xml_document>());
            doc->load_file((data / "Game" / "engine" / file).c_str());
            for (pugi::xml_node object : doc->document_element().children("object"))
            {
                // If an id occurs again, the later template replaces the earlier one in the map,
                // while the order list holds the id twice.
                templates_[object.child_value("id")] = object;
                order_.push_back(object.child_value("id"));
            }
        }
        for (const char* file : {"adv.xml", "unit.xml", "boss.xml"})
        {
            // This document can be local because its values are copied into ChildUnit before it
            // goes away.
            pugi::xml_document doc;
            doc.load_file((data / "Game" / "object" / file).c_str());
            for (pugi::xml_node object : doc.document_element().children())
                for (pugi::xml_node child : object.children("object"))
                {
                    ChildUnit unit;
                    unit.id = child.child_value("id");
                    unit.pos = ReadVector(child.child_value("pos"), Vector3::ZERO);
                    // A missing repeat or step entry leaves the zeros set by the struct.
                    std::istringstream repeat(child.child_value("repeat"));
                    repeat >> unit.repeatX >> unit.repeatZ;
                    std::istringstream step(child.child_value("repeatstep"));
                    step >> unit.stepX >> unit.stepZ;
                    children_[object.child_value("id")].push_back(unit);
                }
        }
    }

    // Ids in file order, then in order of appearance; main walks this list when asked for all
    // templates.
    const std::vector<std::string>& GetOrder() const { return order_; }

    /// Builds the unit of `id` at `position`, its child units beside it, as the battle places it:
    /// ships and bosses turned to face the player.
    Node* Place(Scene* scene, const std::string& id, const Vector3& position, bool facePlayer = false)
    {
        // An unknown id is reported and gives null, so callers must check the result before using
        // it.
        auto found = templates_.find(id);
        if (found == templates_.end())
        {
            std::fprintf(stderr, "no template %s\n", id.c_str());
            return nullptr;
        }
        Node* node = scene->CreateChild(id.c_str());
        Build(node, found->second);
        // Build has just applied the template's own offset to the root node, so it is added to the
        // requested position and not overwritten.
        const Vector3 base = node->GetPosition();
        node->SetPosition(position + base);
        // The target lies towards negative z. LookAt replaces any rotation the template gave the
        // root node.
        if (facePlayer)
            node->LookAt(position + Vector3(0.0f, 0.0f, -10.0f));
        // Indexing adds an empty list for an id without children. The recursive calls may add more
        // entries during this loop, which is fine because a std::map insertion leaves existing
        // elements in place.
        for (const ChildUnit& child : children_[id])
        {
            // The single-copy rule applies when both counts are zero. Otherwise the counts are
            // used as given, so a repeat of "3 2" makes six parts.
            const int nx = child.repeatX == 0 && child.repeatZ == 0 ? 1 : child.repeatX;
            const int nz = child.repeatX == 0 && child.repeatZ == 0 ? 1 : child.repeatZ;
            for (int i = 0; i < nx; ++i)
                for (int j = 0; j < nz; ++j)
                {
                    // Parts are attached to the scene and not to the unit's node, so turning the
                    // unit towards the player does not move them. The position set below replaces
                    // the part's own template offset. With steps of 4 and 5, the copy at i = 2, j
                    // = 1 sits at (8, 0, 5) from the child's base position.
                    Node* part = Place(scene, child.id, Vector3::ZERO);
                    if (part)
                        part->SetPosition(
                            position + child.pos + Vector3(i * child.stepX, 0.0f, j * child.stepZ));
                }
        }
        return node;
    }

private:
    // Works recursively: nested objects become child nodes, then this node gets its own transform
    // and components. Transforms are local, so children built first still follow their parent. The
    // order of the transform steps matters, since the random ones replace the fixed ones.
    void Build(Node* node, pugi::xml_node def)
    {
        for (pugi::xml_node sub : def.children("object"))
        {
            // Without a count there is one copy; a count of 0 gives none. Build runs anew for each
            // copy, so random scales and rotations differ between copies.
            const int count = sub.child("count") ? std::atoi(sub.child_value("count")) : 1;
            for (int i = 0; i < count; ++i)
                Build(node->CreateChild(sub.child_value("id")), sub);
        }
        if (def.child("offset"))
            node->SetPosition(ReadVector(def.child_value("offset"), Vector3::ZERO));
        if (def.child("rotate"))
        {
            const Vector3 r = ReadVector(def.child_value("rotate"), Vector3::ZERO);
            node->SetRotation(Quaternion(r.x_, r.y_, r.z_));
        }
        if (def.child("scale"))
        {
            const std::string text = def.child_value("scale");
            const float s = static_cast<float>(std::atof(text.c_str()));
            // A text such as "2" fails as a vector and falls back to 2 on each axis, while "1 2 3"
            // is taken per axis.
            node->SetScale(ReadVector(text.c_str(), Vector3(s, s, s)));
        }
        if (def.child("rscale"))
        {
            const Vector3 r = ReadVector(def.child_value("rscale"), Vector3::ONE);
            // Each axis gets its own draw between 1 and the given value. This replaces a scale set
            // above and does not multiply it.
            node->SetScale(Vector3(Random(1.0f, r.x_), Random(1.0f, r.y_), Random(1.0f, r.z_)));
        }
        if (def.child("rrotate"))
        {
            const Vector3 r = ReadVector(def.child_value("rrotate"), Vector3::ZERO);
            // Draws each angle, in degrees, between zero and the given value, replacing a fixed
            // rotation.
            node->SetRotation(Quaternion(Random(0.0f, r.x_), Random(0.0f, r.y_), Random(0.0f, r.z_)));
        }
        if (def.child("model"))
        {
            auto* model = node->CreateComponent<StaticModel>();
            // The model must be set before the materials, because it determines how many material
            // slots exist.
            model->SetModel(cache_->GetResource<Model>(def.child_value("model")));
            model->SetCastShadows(std::atoi(def.child_value("shadow")) != 0);
            std::vector<std::string> materials;
            for (pugi::xml_node material : def.children("material"))
                materials.push_back(material.child_value());
            // A single material covers the whole model. Several are assigned to its geometries by
            // index, in file order, and with none listed the loop does nothing.
            if (materials.size() == 1)
                model->SetMaterial(cache_->GetResource<Material>(materials[0].c_str()));
            else
                for (unsigned i = 0; i < materials.size(); ++i)
                    model->SetMaterial(i, cache_->GetResource<Material>(materials[i].c_str()));
        }
        if (def.child("particalemitter"))
        {
            std::string entry = def.child_value("particalemitter");
            // Keeps the part before the first '|', so "a.xml|3" gives "a.xml". Without a '|' the
            // search returns npos and the whole text is used.
            std::string effect = entry.substr(0, entry.find('|'));
            // The emitter gets its own node so that it can be raised without moving the model. The
            // height of 5 is in the parent's space, so the parent's scale and rotation affect it.
            Node* child = node->CreateChild("pe");
            child->SetPosition(Vector3(0.0f, 5.0f, 0.0f));
            auto* emitter = child->CreateComponent<ParticleEmitter>();
            emitter->SetEffect(cache_->GetResource<ParticleEffect>(effect.c_str()));
            emitter->SetEmitting(true);
        }
        // A missing light entry counts as 0 and adds no light. The colour falls back to white.
        if (std::atoi(def.child_value("light")) != 0)
        {
            auto* light = node->CreateComponent<Light>();
            const Vector3 c = ReadVector(def.child_value("color"), Vector3::ONE);
            light->SetColor(Color(c.x_, c.y_, c.z_));
            // Range and fade distance are read as whole numbers, so "12.5" becomes 12.
            light->SetRange(static_cast<float>(std::atoi(def.child_value("range"))));
            light->SetFadeDistance(static_cast<float>(std::atoi(def.child_value("rangefade"))));
        }
    }

    Context* context_;
    ResourceCache* cache_;
    std::vector<std::unique_ptr<pugi::xml_document>> templateDocs_;
    std::map<std::string, pugi::xml_node> templates_;
    std::vector<std::string> order_;
    std::map<std::string, std::vector<ChildUnit>> children_;
};

/// The battle's scene: zone, sky, the map's key light with shadows, the camera high above.
struct Stage
{
    // Builds a complete scene and installs its view as the renderer's viewport 0, so a newer Stage
    // takes over from an earlier one.
    Stage(Context* context, ResourceCache* cache, Renderer* renderer)
    {
        scene = new Scene(context);
        // Drawable components register with the octree, and the renderer finds visible objects
        // through it.
        scene->CreateComponent<Octree>();
        auto* zone = scene->CreateChild("Zone")->CreateComponent<Zone>();
        zone->SetBoundingBox(BoundingBox(-1000.0f, 1000.0f));
        zone->SetAmbientColor(Color(0.25f, 0.25f, 0.25f));
        zone->SetFogColor(Color(0.5f, 0.5f, 0.5f));
        // With equal start and end distances there is no gradual haze. The positions used in the
        // line-up are less than 60 units from its camera, well short of this.
        zone->SetFogStart(100.0f);
        zone->SetFogEnd(100.0f);
        Node* sky = scene->CreateChild("Sky");
        sky->SetScale(1500.0f);
        auto* skybox = sky->CreateComponent<Skybox>();
        skybox->SetModel(cache->GetResource<Model>("Models/Box.mdl"));
        skybox->SetMaterial(cache->GetResource<Material>("Materials/Skybox.xml"));
        Node* lightNode = scene->CreateChild("DirectionalLight");
        lightNode->SetDirection(Vector3(0.5f, -1.0f, 0.5f));
        auto* light = lightNode->CreateComponent<Light>();
        light->SetLightType(LIGHT_DIRECTIONAL);
        light->SetColor(Color(1.0f, 0.95f, 0.9f));
        light->SetCastShadows(true);
        light->SetShadowBias(BiasParameters(0.00025f, 0.5f, 0.0f));
        // Shadow splits end at 10, 50 and 200 units; the zero leaves the fourth unused.
        light->SetShadowCascade(CascadeParameters(10.0f, 50.0f, 200.0f, 0.0f, 0.8f, 1.0f));
        cameraNode = scene->CreateChild("Camera");
        camera = cameraNode->CreateComponent<Camera>();
        camera->SetFarClip(300.0f);
        SharedPtr<Viewport> viewport(new Viewport(context, scene, camera));
        SharedPtr<RenderPath> path(new RenderPath());
        path->Load(cache->GetResource<XMLFile>("RenderPaths/Forward.xml"));
        path->Append(cache->GetResource<XMLFile>("PostProcess/Bloom.xml"));
        // This reaches commands already in the path that define the parameter, so it must follow
        // the Append that brings in the bloom.
        path->SetShaderParameter("BloomMix", Vector2(0.9f, 0.6f));
        viewport->SetRenderPath(path);
        renderer->SetViewport(0, viewport);
    }

    // Pitch is in degrees, with 90 looking straight down; with no yaw the camera leans towards
    // positive z.
    void Aim(const Vector3& position, float pitch)
    {
        cameraNode->SetPosition(position);
        cameraNode->SetRotation(Quaternion(pitch, 0.0f, 0.0f));
    }

    // This pointer keeps the scene alive; the two raw pointers below refer to objects the scene
    // owns and must not outlive it.
    SharedPtr<Scene> scene;
    Node* cameraNode{};
    Camera* camera{};
};

// Advances the scene by hand for 20 steps of 0.03, or 0.6 seconds, then renders one frame and
// saves it as a PNG. Returns false if the frame, the capture or the save fails.
bool Shoot(Graphics* graphics, Renderer* renderer, Scene* scene, const fs::path& path)
{
    // Let the emitters fill and the growth animations run a little first.
    for (int i = 0; i < 20; ++i)
        scene->Update(0.03f);
    if (!graphics->BeginFrame())
        return false;
    renderer->Render();
    SharedPtr<Image> shot(new Image(graphics->GetContext()));
    // The picture is read before EndFrame presents the frame. The result is kept in a variable so
    // that EndFrame runs even when the capture fails.
    const bool taken = graphics->TakeScreenShot(*shot);
    graphics->EndFrame();
    return taken && shot->SavePNG(path.string().c_str());
}

}

// Without ids it draws the line-up; with ids it draws a close-up of each, and a lone "all" stands
// for the full template list. Returns 2 for wrong usage, 1 if startup or a picture fails.
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <program folder> <output folder> [template ids...]\n", argv[0]);
        return 2;
    }
    // Made absolute so that the resource prefix does not depend on which folder the engine
    // resolves relative paths against.
    const fs::path bin = fs::absolute(argv[1]);
    const fs::path out = argv[2];
    fs::create_directories(out);

    SharedPtr<Context> context(new Context());
    SharedPtr<Engine> engine(new Engine(context));
    VariantMap parameters;
    parameters[EP_HEADLESS] = false;
    parameters[EP_FULL_SCREEN] = false;
    parameters[EP_WINDOW_WIDTH] = 1024;
    parameters[EP_WINDOW_HEIGHT] = 768;
    parameters[EP_SOUND] = false;
    parameters[EP_LOG_NAME] = "";
    parameters[EP_RESOURCE_PREFIX_PATHS] = String(bin.string().c_str()) + "/";
    parameters[EP_RESOURCE_PATHS] = "Data;CoreData";
    if (!engine->Initialize(parameters))
        return 1;
    // Graphics and renderer exist only after a successful, non-headless Initialize, so they are
    // fetched here and not earlier.
    auto* graphics = context->GetSubsystem<Graphics>();
    auto* renderer = context->GetSubsystem<Renderer>();
    auto* cache = context->GetSubsystem<ResourceCache>();
    Viewer viewer(context, bin / "Data");

    std::vector<std::string> ids(argv + 3, argv + argc);
    bool ok = true;
    // In this branch the list stays empty, so the close-up loop further down does nothing.
    if (ids.empty())
    {
        // The battle line-up, from the battle camera.
        Stage stage(context, cache, renderer);
        // From a height of 50 at a pitch of 80 degrees, the centre of the view meets the ground
        // near z = 8.8, between the players and the boss.
        stage.Aim(Vector3(5.0f, 50.0f, 0.0f), 80.0f);
        Scene* scene = stage.scene;
        const char* players[] = {"ship01", "ship02", "ship03"};
        for (int i = 0; i < 3; ++i)
            viewer.Place(scene, players[i], Vector3(-8.0f + 8.0f * i, 0.0f, -4.0f));
        // The gunner inside its slab shield ring, the laser ship inside its plasma shield.
        const Vector3 gunner(-8.0f, 0.0f, -4.0f);
        // Sixteen steps of 22.5 degrees close a full circle of radius 2.8 around the first ship's
        // position. Each piece looks at a point twice as far out, so it faces away from the ship.
        for (int k = 0; k < 16; ++k)
        {
            const Vector3 offset = Quaternion(0.0f, k * 22.5f, 0.0f) * Vector3(2.8f, 0.0f, 0.0f);
            if (Node* piece = viewer.Place(scene, "shield01", gunner + offset))
                piece->LookAt(gunner + offset * 2.0f);
        }
        viewer.Place(scene, "plasmashield", Vector3(8.0f, 0.0f, -4.0f));
        const char* enemies[] = {"enemy01", "enemy02", "enemy03", "enemy04"};
        for (int i = 0; i < 4; ++i)
            viewer.Place(scene, enemies[i], Vector3(-12.0f + 8.0f * i, 0.0f, 9.0f), true);
        viewer.Place(scene, "cannon01", Vector3(-16.0f, 0.0f, 18.0f));
        viewer.Place(scene, "cannon02", Vector3(-9.0f, 0.0f, 18.0f));
        viewer.Place(scene, "wall01", Vector3(21.0f, 0.0f, 14.0f));
        viewer.Place(scene, "wall02", Vector3(21.0f, 0.0f, 20.0f));
        viewer.Place(scene, "rock01", Vector3(26.0f, 0.0f, 2.0f));
        viewer.Place(scene, "rock02", Vector3(-19.0f, 0.0f, 4.0f));
        viewer.Place(scene, "boss01", Vector3(8.0f, 0.0f, 25.0f), true);
        viewer.Place(scene, "fen", Vector3(20.0f, 0.0f, -2.0f));
        // Shots stand in front of units with the same x: shot01 at x = -8 is ahead of ship01, and
        // eshot01 at x = -12 is on the player side of enemy01.
        viewer.Place(scene, "shot01", Vector3(-8.0f, 0.0f, 1.0f));
        viewer.Place(scene, "shot01", Vector3(-8.0f, 0.0f, 4.0f));
        viewer.Place(scene, "shot03", Vector3(0.0f, 0.0f, 1.5f));
        viewer.Place(scene, "rocket01", Vector3(-1.0f, 0.0f, 3.0f));
        viewer.Place(scene, "laser01", Vector3(8.0f, 0.0f, 4.0f));
        viewer.Place(scene, "eshot01", Vector3(-12.0f, 0.0f, 5.0f));
        viewer.Place(scene, "eshot02", Vector3(-4.0f, 0.0f, 5.0f));
        viewer.Place(scene, "bshot01", Vector3(4.0f, 0.0f, 19.0f));
        viewer.Place(scene, "plasma01", Vector3(14.0f, 0.0f, 2.0f));
        viewer.Place(scene, "expl01", Vector3(16.0f, 0.0f, 8.0f));
        viewer.Place(scene, "trace01", Vector3(15.0f, 0.0f, 10.0f));
        ok &= Shoot(graphics, renderer, scene, out / "battle.png");
    }
    else if (ids.size() == 1 && ids[0] == "all")
        ids = viewer.GetOrder();

    for (const std::string& id : ids)
    {
        // Skips an "all" given together with other ids, since it is not expanded in that case.
        if (id == "all")
            continue;
        // A fresh Stage per id keeps the previous object out of the picture; the old scene is
        // released at the end of each pass.
        Stage stage(context, cache, renderer);
        // Searching backwards from position 0 tests for a prefix, so "enemy01" and "boss01" are
        // turned to the player and other ids keep their template rotation.
        Node* node = viewer.Place(stage.scene, id, Vector3::ZERO, id.rfind("enemy", 0) == 0 || id.rfind("boss", 0) == 0);
        // Place has already reported the unknown id; skipping it does not change the exit code.
        if (!node)
            continue;
        const bool big = id.rfind("boss", 0) == 0;
        // Both camera positions suit the 70 degree pitch: 20 up and 7.5 back, or 7 up and 2.6
        // back, each aim close to the origin where the object stands.
        stage.Aim(Vector3(0.0f, big ? 20.0f : 7.0f, big ? -7.5f : -2.6f), 70.0f);
        ok &= Shoot(graphics, renderer, stage.scene, out / (id + ".png"));
    }
    // The Stage objects were local to the blocks above, so their scenes are released before the
    // engine shuts down.
    engine->Exit();
    return ok ? 0 : 1;
}
