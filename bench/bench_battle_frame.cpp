// One battle frame of N placed units: enemy ships in formation firing down their lanes at a line
// of the player's turrets that fire back, walls and tumbling wall debris. Three figures per N, all
// measured in this one run:
//   rules   UnitList::UpdateAll plus UnitList::Sweep
//   engine  the physics world's step with its collision events and the game's handlers
//   raw     a bare Bullet world holding copies of the same bodies, stepped the same way
// It prints the time per frame and per unit, and the ratios the targets are stated in.

#include "app/Brimlok.h"
#include "battle/Device.h"
#include "battle/SceneBattle.h"
#include "battle/Unit.h"
#include "definitions/DeviceDefs.h"

#include "engine/core/Context.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/io/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/ResourceCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace Urho3D;

namespace
{

constexpr float frameStep = 1.0f / 60.0f;
// At 60 steps a second this is 4 s of battle, longer than the slowest reload of 1.5 s set in
// Define, so both sides are firing before the 2 s that are measured.
constexpr int warmFrames = 240;
constexpr int measuredFrames = 120;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Builds a unit cube in memory, so the benchmark needs no model file. Each of the six faces has
// four vertices of its own, because a corner shared between faces would need three different
// normals: 24 vertices and 36 indices in all.
SharedPtr<Model> MakeBoxModel(Context* context)
{
    std::vector<float> vertices;
    std::vector<unsigned short> indices;
    const Vector3 normals[6] = {Vector3::RIGHT, Vector3::LEFT, Vector3::UP, Vector3::DOWN, Vector3::FORWARD,
        Vector3::BACK};
    for (const Vector3& n : normals)
    {
        // The edge u must not be parallel to the normal, or the cross product below is zero and
        // the face collapses. So the top and bottom faces take RIGHT and the other four take UP.
        Vector3 u = std::abs(n.y_) > 0.5f ? Vector3::RIGHT : Vector3::UP;
        Vector3 v = n.CrossProduct(u);
        const Vector3 c = n * 0.5f;
        // The corners run around the face's rim, so the triangles 0-1-2 and 2-3-0 share a diagonal
        // and fill the square.
        const Vector3 corners[4] = {c - (u + v) * 0.5f, c + (u - v) * 0.5f, c + (u + v) * 0.5f, c - (u - v) * 0.5f};
        // A vertex is 8 floats: position, normal and texture coordinate. The base is read before
        // this face's corners go in: for the third face the vector holds 64 floats, giving base 8.
        auto base = static_cast<unsigned short>(vertices.size() / 8);
        for (const Vector3& p : corners)
            vertices.insert(vertices.end(), {p.x_, p.y_, p.z_, n.x_, n.y_, n.z_, 0.0f, 0.0f});
        for (unsigned short i : {0, 1, 2, 2, 3, 0})
            indices.push_back(static_cast<unsigned short>(base + i));
    }
    SharedPtr<VertexBuffer> vb(new VertexBuffer(context));
    vb->SetShadowed(true);
    // The mask has to describe the same 8 floats, in the same order, as the corners were written
    // above.
    vb->SetSize(static_cast<unsigned>(vertices.size() / 8), MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1);
    vb->SetData(vertices.data());
    SharedPtr<IndexBuffer> ib(new IndexBuffer(context));
    ib->SetShadowed(true);
    // False selects 16-bit indices, matching the unsigned short data.
    ib->SetSize(static_cast<unsigned>(indices.size()), false);
    ib->SetData(indices.data());
    SharedPtr<Geometry> geometry(new Geometry(context));
    geometry->SetNumVertexBuffers(1);
    geometry->SetVertexBuffer(0, vb);
    geometry->SetIndexBuffer(ib);
    geometry->SetDrawRange(TRIANGLE_LIST, 0, static_cast<unsigned>(indices.size()));
    SharedPtr<Model> model(new Model(context));
    model->SetVertexBuffers({vb});
    model->SetIndexBuffers({ib});
    model->SetNumGeometries(1);
    model->SetGeometry(0, 0, geometry);
    // The model does not work out its box from the vertices, so it is given by hand and has to
    // match the corners at half a unit.
    model->SetBoundingBox(BoundingBox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f)));
    // The resource cache files a manual resource under its name, so this must equal the model path
    // that AddTemplate writes.
    model->SetName("Models/Box.mdl");
    return model;
}

// Registers an engine template under its id. The mass also selects the physics: negative means no
// body at all, zero a static one, positive a moving one. The sphere and kinematic flags count only
// when there is a body.
void AddTemplate(Brimlok& app, const char* id, float mass, float scale, bool sphere, bool kinematic,
    bool withModel = true)
{
    std::unique_ptr<EngineDef> def(new EngineDef());
    def->id = id;
    if (withModel)
        def->model = "Models/Box.mdl";
    if (mass >= 0.0f)
    {
        def->rigidbody = true;
        def->mass = mass;
        def->kinematik = kinematic;
        def->collision = true;
        def->collisionshape = sphere ? "sphere" : "box";
    }
    def->scale = Vector3(scale, scale, scale);
    // The index is taken before the push, so it is the position the definition is about to get: 0
    // for the first.
    app.engineDefIndex[id] = static_cast<int>(app.engineDefs.size());
    app.engineDefs.push_back(std::move(def));
}

// Registers the rules' side of an object; Define gives each one the same id as its engine
// template. The returned pointer stays valid while the list grows, because the list owns the
// object through a unique_ptr, so callers can still add devices or a lifetime.
GameObject* AddObject(Brimlok& app, const char* id, const char* type, float hp, float damage)
{
    std::unique_ptr<GameObject> def(new GameObject(id));
    def->type = type;
    def->hp = hp;
    def->damage = damage;
    GameObject* raw = def.get();
    app.objectDefIndex[id] = static_cast<int>(app.objectDefs.size());
    app.objectDefs.push_back(std::move(def));
    return raw;
}

// Adds to the global catalog and not to the app, which is why Measure has to clear it at the end.
void AddGun(const char* id, const char* shot, float speed, const Vector3& direction, float reloadLow, float reloadHigh)
{
    std::unique_ptr<DeviceDef> gun(new DeviceDef());
    gun->id = id;
    gun->type = "gun";
    gun->reload = Vector2(reloadLow, reloadHigh);
    AmmoDef ammo;
    ammo.id = shot;
    ammo.vel = speed;
    ammo.rotation.FromLookRotation(direction);
    gun->ammoDefs.push_back(ammo);
    deviceCatalog.push_back(std::move(gun));
}

/// The definitions of the frame: what the battle's own content has, reduced to the parts that cost.
void Define(Brimlok& app)
{
    // As in the game's templates: the rules move ships and shots, so their bodies are kinematic;
    // walls are static and loose rubble is simulated.
    AddTemplate(app, "eship", 1.0f, 1.0f, false, true);
    AddTemplate(app, "turret", 1.0f, 1.0f, false, true);
    AddTemplate(app, "eshot", 0.1f, 0.3f, true, true);
    AddTemplate(app, "pshot", 0.1f, 0.3f, true, true);
    AddTemplate(app, "wall", 0.0f, 1.0f, false, false);
    AddTemplate(app, "rubble", 1.0f, 0.6f, false, false);
    // A mass of -1 leaves this and the next three templates without a body, so they add nothing to
    // either physics world.
    AddTemplate(app, "trace01", -1.0f, 1.0f, false, false, false);
    AddTemplate(app, "piece01", -1.0f, 0.3f, false, false);
    AddTemplate(app, "piece02", -1.0f, 0.3f, false, false);
    AddTemplate(app, "expl01", -1.0f, 0.5f, false, false);

    AddGun("egun", "eshot", 20.0f, Vector3(0.0f, 0.0f, -1.0f), 1.0f, 1.5f);
    AddGun("pgun", "pshot", 25.0f, Vector3(0.0f, 0.0f, 1.0f), 0.4f, 0.6f);

    DeviceDef mount;
    mount.id = "egun";
    // Shots leave in the lane beside the column, so formations do not shoot themselves.
    mount.pos = Vector3(1.2f, 0.0f, -1.5f);
    // With 1e9 hit points against shots of damage 1, the placed ships outlast the run and the load
    // stays near the requested size.
    AddObject(app, "eship", "ship", 1e9f, 1.0f)->deviceDefs.push_back(mount);
    // The push above stored a copy, so the same mount can be refilled for the turret without
    // changing the enemy ship's.
    mount.id = "pgun";
    mount.pos = Vector3(0.0f, 0.0f, 1.5f);
    AddObject(app, "turret", "ship", 1e9f, 0.0f)->deviceDefs.push_back(mount);
    AddObject(app, "eshot", "ammo", 1.0f, 1.0f);
    AddObject(app, "pshot", "ammo", 1.0f, 1.0f);
    AddObject(app, "wall", "wall", 1e9f, 0.0f);
    AddObject(app, "rubble", "trace", 1.0f, 0.0f);
    AddObject(app, "trace01", "trace", 1.0f, 0.0f)->lifetime = 0.3f;
    AddObject(app, "piece01", "trace", 1.0f, 0.0f);
    AddObject(app, "piece02", "trace", 1.0f, 0.0f);
    AddObject(app, "expl01", "trace", 1.0f, 0.0f);
}

/// A bare Bullet world that mirrors the bodies of the engine's world, frame by frame.
class RawMirror
{
public:
    RawMirror() :
        dispatcher_(&configuration_),
        world_(&dispatcher_, &broadphase_, &solver_, &configuration_)
    {
        world_.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }

    // The bodies belong to the map, which is destroyed before the world, so they have to leave the
    // world first.
    ~RawMirror()
    {
        for (auto& entry : mirrors_)
            world_.removeRigidBody(entry.second.body.get());
    }

    /// Brings the copies to the state of the originals; not part of the measured step.
    void Sync(btDiscreteDynamicsWorld* source)
    {
        // Each call has its own number. Entries met in the loop are stamped with it, and those
        // still carrying an older one belong to bodies that have left the source.
        ++generation_;
        const btCollisionObjectArray& objects = source->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
        {
            btRigidBody* original = btRigidBody::upcast(objects[i]);
            if (!original)
                continue;
            // A body seen for the first time gets an empty entry here, and the missing copy is
            // what triggers its construction.
            Entry& entry = mirrors_[original];
            if (!entry.body)
            {
                const float invMass = original->getInvMass();
                // Bullet stores the inverse mass: 10 gives back 0.1, while 0, the mark of an
                // immovable body, stays 0 and is not divided by.
                const float mass = invMass > 0.0f ? 1.0f / invMass : 0.0f;
                // There is no motion state, so the copy's transform comes only from the lines
                // below. The collision shape is shared with the original, so both worlds test the
                // same geometry.
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, original->getCollisionShape(),
                    original->getLocalInertia());
                entry.body = std::make_unique<btRigidBody>(info);
                // Taking over the filter group and mask lets the same pairs through the
                // broadphase. Without a proxy the copy falls back to group 1 and collides with
                // everything.
                btBroadphaseProxy* proxy = original->getBroadphaseHandle();
                world_.addRigidBody(entry.body.get(), proxy ? proxy->m_collisionFilterGroup : 1,
                    proxy ? proxy->m_collisionFilterMask : -1);
            }
            btRigidBody* copy = entry.body.get();
            entry.generation = generation_;
            copy->setCollisionFlags(original->getCollisionFlags());
            copy->setWorldTransform(original->getWorldTransform());
            // Bullet derives a kinematic body's velocity from the gap between this transform and
            // the world transform, so both have to match the original.
            copy->setInterpolationWorldTransform(original->getInterpolationWorldTransform());
            copy->setLinearVelocity(original->getLinearVelocity());
            copy->setAngularVelocity(original->getAngularVelocity());
            copy->setDamping(original->getLinearDamping(), original->getAngularDamping());
            copy->setFriction(original->getFriction());
            copy->setRestitution(original->getRestitution());
            copy->setSleepingThresholds(original->getLinearSleepingThreshold(), original->getAngularSleepingThreshold());
            // Forced, because the plain setter refuses to leave the states that disable sleeping
            // or simulation. A sleeping original then has a sleeping copy, and both worlds skip
            // the same work.
            copy->forceActivationState(original->getActivationState());
            copy->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        }
        for (auto it = mirrors_.begin(); it != mirrors_.end();)
        {
            if (it->second.generation != generation_)
            {
                // Out of the world first, since erasing the entry frees the body.
                world_.removeRigidBody(it->second.body.get());
                it = mirrors_.erase(it);
            }
            else
                ++it;
        }
    }

    // Zero substeps puts Bullet in variable step mode: exactly one step of the given length, with
    // no time carried over to the next call.
    void Step(float timeStep) { world_.stepSimulation(timeStep, 0, timeStep); }

    int Bodies() const { return world_.getNumCollisionObjects(); }
    // Counts overlapping bounding boxes, which need not be touching shapes.
    int Pairs() { return world_.getPairCache()->getNumOverlappingPairs(); }

private:
    struct Entry
    {
        std::unique_ptr<btRigidBody> body;
        unsigned generation = 0;
    };

    // The order of these members matters: the dispatcher takes the configuration's address and the
    // world takes those of all four above it, so they are built before it and destroyed after it.
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    std::unordered_map<btRigidBody*, Entry> mirrors_;
    unsigned generation_ = 0;
};

// Measure first sums into these fields and then divides by the measured frames. Times are in
// seconds per frame, rules includes sweep, and placed is the count asked for.
struct Figures
{
    int placed = 0;
    double units = 0.0;
    double bodies = 0.0;
    double broadphasePairs = 0.0;
    double rules = 0.0;
    double sweep = 0.0;
    double engine = 0.0;
    double raw = 0.0;
    double contacts = 0.0;
};

// Fills columns of 12 slots: 9 enemy ships, a wall, a piece of rubble and, last, a turret. A layer
// of 30 columns takes 360 slots, so 100 units make 8 full columns and 4 ships of a ninth, which
// gets no turret, and 5000 reach into the 14th layer.
void Place(Brimlok& app, SceneBattle& battle, Scene& world, PhysicsWorld& physics, int count)
{
    // Columns 2.4 apart across the field, rows toward the far edge, formations stacked in height.
    const int columns = 30;
    const int rows = 11;
    int placed = 0;
    for (int layer = 0; placed < count; ++layer)
    {
        for (int column = 0; column < columns && placed < count; ++column)
        {
            const float x = -36.0f + 2.4f * static_cast<float>(column);
            const float y = 3.0f * static_cast<float>(layer);
            // Each column ends in one of the player's turrets below the field's edge.
            for (int row = 0; row <= rows && placed < count; ++row, ++placed)
            {
                // Row 5 is the wall and row 6 the rubble; rows 0 to 4 and 7 to 10 are ships.
                const char* id = row == rows ? "turret" : (row % 7 == 5 ? "wall" : (row % 7 == 6 ? "rubble" : "eship"));
                std::unique_ptr<Unit> unit(new Unit(app.GetContext(), id));
                // A unit that fails to spawn is dropped, but its slot still counts, so the loop
                // ends either way.
                if (!unit->Spawn(&world))
                    continue;
                // The rows run from 4 to 28, with the turret facing them from -12.
                const float z = row == rows ? -12.0f : 4.0f + 2.4f * static_cast<float>(row);
                unit->GetNode()->SetPosition(Vector3(x, y, z));
                if (row == rows)
                {
                    unit->team = TeamPlayer;
                    unit->SubscribeCollision();
                }
                if (unit->type == "trace")
                    unit->spin = Vector3(0.0f, 2.0f, 1.0f);
                // The list takes ownership and leaves the pointer empty, so everything set on the
                // unit comes before this.
                battle.units.Add(std::move(unit));
                // Every unit is built where its template puts it, the origin, before it is moved;
                // a physics step now and then keeps the broadphase from seeing them all there at once.
                if (placed % 32 == 31)
                    physics.Update(frameStep);
            }
        }
    }
}

// Builds a fresh context, app and scene for each size, so no size inherits units or bodies from
// the one before. Definitions and the box must be in place before Place spawns units from them.
Figures Measure(int count)
{
    // The engine and the C library have separate generators; seeding both gives every size the
    // same starting sequences.
    SetRandomSeed(1);
    std::srand(1);
    SharedPtr<Context> context(new Context());
    SharedPtr<Brimlok> app(new Brimlok(context));
    auto* cache = app->GetSubsystem<ResourceCache>();
    SharedPtr<Model> box = MakeBoxModel(context);
    cache->AddManualResource(box);
    Define(*app);

    SceneBattle& battle = app->battleScene;
    battle.world = std::make_shared<Scene>(context);
    Scene& world = *battle.world;
    world.CreateComponent<Octree>();
    auto* physics = world.CreateComponent<PhysicsWorld>();
    // Both worlds are without gravity. With the engine's default, the simulated rubble would fall
    // out of its formation.
    physics->SetGravity(Vector3::ZERO);
    app->viewportScene = &world;
    battle.lastTimeStep = frameStep;

    Place(*app, battle, world, *physics, count);

    RawMirror raw;
    Figures figures;
    figures.placed = count;
    int touching = 0;
    Object listener(context);
    // The count goes up inside the physics update, so this small cost is part of the engine
    // figure.
    listener.SubscribeToEvent(physics, E_PHYSICSCOLLISION, [&touching](StringHash, VariantMap&) { ++touching; });
    for (int frame = 0; frame < warmFrames + measuredFrames; ++frame)
    {
        const bool measured = frame >= warmFrames;
        // Taken before the update, so shots fired in this frame count from the next one on.
        const std::size_t units = battle.units.unitVector.size();

        const Clock::time_point t0 = Clock::now();
        battle.units.UpdateAll(frameStep, frameStep, 2);
        const Clock::time_point tUpdated = Clock::now();
        battle.units.Sweep();
        const Clock::time_point t1 = Clock::now();

        // Copied after the rules have moved the units and before the engine steps, so both worlds
        // start from the same state. The copying falls between t1 and t2 and is in no figure.
        raw.Sync(physics->GetWorld());
        const Clock::time_point t2 = Clock::now();
        raw.Step(frameStep);
        const Clock::time_point t3 = Clock::now();

        physics->Update(frameStep);
        const Clock::time_point t4 = Clock::now();

        // Effects are updated outside the timed spans, and dead ones are erased so that they do
        // not pile up over the 360 frames.
        for (auto it = battle.effects.begin(); it != battle.effects.end();)
        {
            it->second->Update(frameStep, frameStep, 0);
            it = it->second->dead ? battle.effects.Erase(it) : std::next(it);
        }

        if (measured)
        {
            figures.units += static_cast<double>(units);
            figures.bodies += raw.Bodies();
            figures.broadphasePairs += raw.Pairs();
            figures.rules += Seconds(t0, t1);
            figures.sweep += Seconds(tUpdated, t1);
            figures.raw += Seconds(t2, t3);
            figures.engine += Seconds(t3, t4);
        }
        if (frame == warmFrames)
            touching = 0;
    }
    figures.contacts = static_cast<double>(touching) / measuredFrames;
    figures.units /= measuredFrames;
    figures.bodies /= measuredFrames;
    figures.broadphasePairs /= measuredFrames;
    figures.rules /= measuredFrames;
    figures.sweep /= measuredFrames;
    figures.raw /= measuredFrames;
    figures.engine /= measuredFrames;

    // The battle is a member of the app and its units have nodes in the scene, so units go first,
    // then the scene, then the app. The two globals outlive the call: the pointer would dangle,
    // and the guns would be added again for the next size.
    battle.ResetUnits();
    battle.world.reset();
    app.Reset();
    gApp = nullptr;
    deviceCatalog.clear();
    return figures;
}

}

int main(int argc, char** argv)
{
    // Counts may be given on the command line (for profiling one size); the targets need all three.
    std::vector<int> counts;
    // Text that is not a number, zero and negative counts all become 1.
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty())
        counts = {100, 1000, 5000};
    std::printf("One battle frame (%.4f s), averages of %d frames after %d frames of warm-up\n", frameStep,
        measuredFrames, warmFrames);
    std::printf("%6s %6s %6s %7s %7s | %11s %11s %10s | %10s %10s %10s | %6s\n", "placed", "units", "bodies",
        "bpairs", "touches", "rules/frame", "of it sweep", "rules/unit", "physics", "raw bullet", "phys/body", "ratio");
    std::vector<Figures> all;
    for (int count : counts)
    {
        Figures f = Measure(count);
        all.push_back(f);
        // Seconds become milliseconds per frame and microseconds per unit or body: 0.0005 s for
        // 1000 units prints as 0.500 ms and 0.500 us.
        std::printf("%6d %6.0f %6.0f %7.0f %7.1f | %8.3f ms %8.3f ms %7.3f us | %7.3f ms %7.3f ms %7.3f us | %6.3f\n",
            f.placed, f.units, f.bodies, f.broadphasePairs, f.contacts, f.rules * 1e3, f.sweep * 1e3,
            f.rules / f.units * 1e6, f.engine * 1e3, f.raw * 1e3, f.engine / f.bodies * 1e6, f.engine / f.raw);
        // A large size takes a while, so each row is pushed out as soon as it is known.
        std::fflush(stdout);
    }
    for (const Figures& f : all)
    {
        // The ratios below divide by the unit counts, so an empty battle ends the run with an
        // error.
        if (f.units <= 0.0)
        {
            std::fprintf(stderr, "no units were placed for %d map entries\n", f.placed);
            return 1;
        }
    }
    // First and last in the order given, so the ratio reads as large over small when the counts
    // ascend, as the defaults do. A single count gives 1.00.
    const double perUnitSmall = all.front().rules / all.front().units;
    const double perUnitLarge = all.back().rules / all.back().units;
    double worstRules = 0.0;
    double worstPhysics = 0.0;
    for (const Figures& f : all)
    {
        worstRules = std::max(worstRules, f.rules / f.units * 1e6);
        worstPhysics = std::max(worstPhysics, f.engine / f.raw);
    }
    // The targets are only printed beside the figures; missing one does not change the exit code.
    std::printf("\nrules per unit, worst: %.3f us (target at most 1 us)\n", worstRules);
    std::printf("rules per unit at %d / at %d: %.2f (target at most 1.5)\n", all.back().placed, all.front().placed,
        perUnitLarge / perUnitSmall);
    std::printf("physics step with events / raw Bullet step, worst: %.2f (target at most 1.3)\n", worstPhysics);
    return 0;
}
