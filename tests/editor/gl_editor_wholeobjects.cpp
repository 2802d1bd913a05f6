/*
 * Checks that the editor treats a unit as one object however many nodes and child units draw it.
 * The fixture gathers a unit's models recursively and casts the same kind of ray a click would, so
 * the tests know which part lies under a screen point before they click, drag or delete there.
 * Further tests hold an armed unit through thousands of drag events and look for stray nodes, then
 * load the maps and project each object's edges to see that they stay inside the view. Frame runs
 * after units or the camera change and before the picking that depends on them.
 */
#include "editor_Fixture.h"

#include "battle/SceneBattle.h"

#include "engine/graphics/Octree.h"
#include "engine/graphics/OctreeQuery.h"
#include "engine/graphics/StaticModel.h"
#include "engine/math/Ray.h"

using namespace Urho3D;

namespace
{

const Vector3 spot(5.0f, 0.0f, -21.0f);

// Walks depth first, adding a node's own model before those of its children, and takes at most one
// StaticModel per node.
void CollectModels(Node* node, std::vector<StaticModel*>& models)
{
    if (auto* model = node->GetComponent<StaticModel>())
        models.push_back(model);
    for (const auto& child : node->GetChildren())
        CollectModels(child, models);
}

}

class EditorWholeObjectTest : public EditorTest
{
protected:
    /// The node a click at the screen point would hit first.
    Node* HitNode(const IntVector2& point)
    {
        const IntRect view = editor->ViewRect();
        auto* camera = editor->cameraNode->GetComponent<Camera>();
        // GetScreenRay wants fractions of the view, not pixels, so the view's corner is subtracted
        // first: in a view 800 wide starting at 100, x 500 gives 400 / 800 = 0.5.
        const Ray ray = camera->GetScreenRay(static_cast<float>(point.x_ - view.left_) / view.Width(),
            static_cast<float>(point.y_ - view.top_) / view.Height());
        std::vector<RayQueryResult> results;
        // Triangle level keeps the empty corners of a part's bounding box from counting as hits.
        RayOctreeQuery query(results, ray, RAY_TRIANGLE, 250.0f, DRAWABLE_GEOMETRY);
        editor->scene->GetComponent<Octree>()->RaycastSingle(query);
        return results.empty() || !results[0].drawable_ ? nullptr : results[0].drawable_->GetNode();
    }

    /// The models that show a unit: its own node's tree and those of its child units.
    static std::vector<StaticModel*> ModelsOf(Unit* unit)
    {
        std::vector<StaticModel*> models;
        CollectModels(unit->GetNode(), models);
        // Child units are appended after the unit's own models, so back() on the result gives a
        // part of a child unit when the last child has a model.
        for (const auto& child : unit->children)
        {
            for (StaticModel* model : ModelsOf(child.get()))
                models.push_back(model);
        }
        return models;
    }
};

TEST_F(EditorWholeObjectTest, AClickOnAPartPicksTheWholeObject)
{
    for (const char* id : {"fen", "fenbig", "boss01"})
    {
        SCOPED_TRACE(id);
        Unit* unit = AddUnit(id, spot);
        ASSERT_NE(nullptr, unit);
        Node* node = unit->GetNode();
        Frame();
        // Every part that a click can hit first, a halo, a wing or a turret, picks the object.
        int parts = 0;
        for (StaticModel* model : ModelsOf(unit))
        {
            const IntVector2 point = ScreenPoint(model->GetWorldBoundingBox().Center());
            // The centre of a part's box may be hollow or covered by another part, so the ray
            // decides what is really hit. Points that hit nothing or the unit's own node are
            // skipped, as they say nothing about picking through a part.
            Node* hit = HitNode(point);
            if (!hit || hit == node)
                continue;
            ++parts;
            // Emptied so that the name found afterwards must come from this click and not from an
            // earlier one.
            SetField("UnitName", "");
            ClickAt(point);
            EXPECT_EQ(node, editor->selectedNode) << hit->GetName().Std();
            EXPECT_EQ(id, FieldText("UnitName"));
        }
        // Without this the loop could skip every model and still pass.
        EXPECT_GT(parts, 0);

        // Dragged, the whole object moves; deleted, it is gone.
        const Vector3 before = node->GetPosition();
        PressAt(ScreenPoint(ModelsOf(unit).back()->GetWorldBoundingBox().Center()));
        ASSERT_EQ(node, editor->selectedNode);
        MoveMouse(20, 0);
        Release();
        // A drag of 20 pixels is expected to move the unit 2 world units, or 0.1 per pixel: from x
        // 5 it goes to 7 and the field reads "7".
        EXPECT_FLOAT_EQ(before.x_ + 2.0f, node->GetPosition().x_);
        EXPECT_EQ(FieldText("XPos"), std::to_string(static_cast<int>(before.x_ + 2.0f)));
        // The deletion also leaves the editor empty for the next id, which is placed on the same
        // spot.
        PressKey(SDLK_DELETE);
        EXPECT_TRUE(editor->units.unitVector.empty());
        EXPECT_EQ(nullptr, editor->selectedNode);
    }
}

TEST_F(EditorWholeObjectTest, DraggingAnArmedUnitNeverFires)
{
    Unit* unit = AddUnit("ship01", spot);
    ASSERT_NE(nullptr, unit);
    ASSERT_FALSE(unit->devices.empty());
    Frame();
    // Baseline for the end of the test: a shot added as a child of the scene would raise this
    // count.
    const size_t nodes = editor->scene->GetChildren().size();
    PressAt(ScreenPoint(unit->GetNode()->GetWorldPosition()));
    ASSERT_EQ(unit->GetNode(), editor->selectedNode);
    // A second of placement updates, well past the gun's reload.
    for (int batch = 0; batch < 20; ++batch)
    {
        for (int i = 0; i < 500; ++i)
        {
            SDL_Event event{};
            event.type = SDL_MOUSEMOTION;
            event.motion.which = testMouseID;
            // The steps alternate between -1 and 1, so each batch of 500 sums to zero and the unit
            // stays about where it was while still getting 10,000 motion events in all.
            event.motion.xrel = i % 2 ? 1 : -1;
            Push(event);
        }
        Frame();
    }
    Release();
    EXPECT_EQ(nodes, editor->scene->GetChildren().size());
    EXPECT_EQ(1u, editor->units.unitVector.size());
    ASSERT_NE(nullptr, gBattleScene);
    // The battle scene keeps its own unit list, so a shot that went there instead of into the
    // editor would show up here.
    EXPECT_TRUE(gBattleScene->units.unitVector.empty());
}

TEST_F(EditorWholeObjectTest, EveryShippedMapObjectShowsBesideThePanel)
{
    const IntRect view = editor->ViewRect();
    const UIElement* panel = editor->editorWindow;
    // The view ends where the panel begins or before it, which is why a horizontal fraction from 0
    // to 1 below means beside the panel.
    ASSERT_LE(view.right_, panel->GetScreenPosition().x_);
    ASSERT_GT(view.Width(), 0);
    auto* camera = editor->cameraNode->GetComponent<Camera>();
    for (const char* map : {"map01", "map02", "map03"})
    {
        SCOPED_TRACE(map);
        MapCommand("MapLoad", map);
        ASSERT_FALSE(editor->units.unitVector.empty());
        Frame();
        for (const auto& unit : editor->units.unitVector)
        {
            const Vector3 position = unit->GetNode()->GetWorldPosition();
            // Wherever it shows as the camera flies along the map, all of it is beside the panel.
            for (float z = position.z_ - 100.0f; z < position.z_ + 60.0f; z += 2.0f)
            {
                editor->cameraNode->SetPosition(Vector3(5.0f, 50.0f, z));
                const Vector2 centre = camera->WorldToScreenPoint(position);
                // Camera positions that leave the object's centre above or below the view are
                // passed over; only its sideways fit is tested.
                if (centre.y_ < 0.0f || centre.y_ > 1.0f)
                    continue;
                for (StaticModel* model : ModelsOf(unit.get()))
                {
                    const BoundingBox box = model->GetWorldBoundingBox();
                    for (float x : {box.min_.x_, box.max_.x_})
                    {
                        const float shown = camera->WorldToScreenPoint(Vector3(x, box.Center().y_, box.Center().z_)).x_;
                        EXPECT_GE(shown, 0.0f) << unit->id << " at x " << position.x_ << ", camera z " << z;
                        EXPECT_LE(shown, 1.0f) << unit->id << " at x " << position.x_ << ", camera z " << z;
                    }
                }
            }
        }
    }

    // The objects at the right edge of the first map are picked where they stand.
    MapCommand("MapLoad", "map01");
    int picked = 0;
    for (const auto& unit : editor->units.unitVector)
    {
        const Vector3 position = unit->GetNode()->GetWorldPosition();
        // Only objects at x 16 or more count as the right edge. The total of 5 expected below
        // depends on the contents of map01 and must follow changes to them.
        if (position.x_ < 16.0f)
            continue;
        editor->cameraNode->SetPosition(Vector3(5.0f, 50.0f, position.z_ - 9.0f));
        Frame();
        Pick(unit.get());
        EXPECT_EQ(unit->GetNode(), editor->selectedNode) << unit->id << " at x " << position.x_;
        ++picked;
    }
    EXPECT_EQ(5, picked);
}
