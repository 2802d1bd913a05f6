/*
 * Checks the camera's geometry: default settings, screen rays, conversion between screen and world
 * points, the projection matrix and the frustum. The fixture puts a camera on a node, and the
 * tests move the node or change the lens before comparing results with hand-worked values. Screen
 * coordinates run from 0 to 1 with y = 0 at the top, and the camera looks along its node's forward
 * axis.
 */
#include "engine/core/Context.h"
#include "engine/graphics/Camera.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene_ = new Scene(context_);
        node_ = scene_->CreateChild("Camera");
        camera_ = node_->CreateComponent<Camera>();
    }

    SharedPtr<Context> context_{new Context()};
    SharedPtr<Scene> scene_;
    // The scene owns the node and the node owns the camera, so these plain pointers are valid
    // while scene_ lives.
    Node* node_{};
    Camera* camera_{};
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x_, expected.x_, tolerance);
    EXPECT_NEAR(actual.y_, expected.y_, tolerance);
    EXPECT_NEAR(actual.z_, expected.z_, tolerance);
}

TEST_F(CameraTest, Defaults)
{
    EXPECT_FLOAT_EQ(camera_->GetNearClip(), 0.1f);
    EXPECT_FLOAT_EQ(camera_->GetFarClip(), 1000.0f);
    EXPECT_FLOAT_EQ(camera_->GetFov(), 45.0f);
    EXPECT_FALSE(camera_->IsOrthographic());
    EXPECT_EQ(camera_->GetViewMask(), DEFAULT_VIEWMASK);
}

TEST_F(CameraTest, CentreRayFollowsTheNodeAndCornersSpanTheFov)
{
    node_->SetPosition(Vector3(5, 50, 0));
    node_->SetRotation(Quaternion(80.0f, 30.0f, 0.0f));
    // The scale is there to show that it affects neither the origin nor the direction of the ray.
    node_->SetScale(3.0f);
    Ray centre = camera_->GetScreenRay(0.5f, 0.5f);
    ExpectNear(centre.origin_, Vector3(5, 50, 0));
    ExpectNear(centre.direction_, node_->GetWorldDirection());

    node_->SetTransform(Vector3::ZERO, Quaternion::IDENTITY);
    camera_->SetAspectRatio(2.0f);
    // The top edge is half the vertical fov above the axis; the left edge uses the aspect ratio.
    Ray top = camera_->GetScreenRay(0.5f, 0.0f);
    // Angles are in degrees: half of the default 45 degree field of view is 22.5.
    EXPECT_NEAR(Atan2(top.direction_.y_, top.direction_.z_), 22.5f, 1e-3f);
    Ray left = camera_->GetScreenRay(0.0f, 0.5f);
    // The horizontal slope is the vertical one times the aspect ratio, 2 * tan(22.5) or about
    // 0.83, and negative to the left.
    EXPECT_NEAR(left.direction_.x_ / left.direction_.z_, -2.0f * Tan(22.5f), 1e-4f);
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip)
{
    node_->SetPosition(Vector3(1, 2, 3));
    node_->SetRotation(Quaternion(20.0f, -40.0f, 0.0f));
    camera_->SetAspectRatio(1.5f);
    // The third component is the depth. The way back gives a 2D point without it, so the ray check
    // below is what ties the world point to the line of sight.
    const Vector3 points[] = {Vector3(0.5f, 0.5f, 10.0f), Vector3(0.1f, 0.9f, 5.0f), Vector3(0.8f, 0.2f, 50.0f)};
    for (const Vector3& screen : points)
    {
        Vector3 world = camera_->ScreenToWorldPoint(screen);
        Vector2 back = camera_->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x_, screen.x_, 1e-4f);
        EXPECT_NEAR(back.y_, screen.y_, 1e-4f);
        // The screen ray through the same point passes through it.
        EXPECT_NEAR(camera_->GetScreenRay(screen.x_, screen.y_).Distance(world), 0.0f, 1e-3f);
    }
}

TEST_F(CameraTest, ProjectionMatchesTheFrustum)
{
    camera_->SetFarClip(300.0f);
    camera_->SetAspectRatio(4.0f / 3.0f);
    // The view matrix stands on the right because it is applied first, taking world space to
    // camera space.
    Matrix4 viewProj = camera_->GetProjection() * camera_->GetView();
    Frustum frustum = camera_->GetFrustum();
    // A far-plane corner of the frustum lands on the corner of clip space.
    Vector3 corner = viewProj * frustum.vertices_[4];
    EXPECT_NEAR(corner.x_, 1.0f, 1e-3f);
    EXPECT_NEAR(corner.y_, 1.0f, 1e-3f);
    EXPECT_NEAR(corner.z_, 1.0f, 1e-3f);
    // The two points lie one unit on either side of the far plane at 300.
    EXPECT_EQ(frustum.IsInside(Vector3(0, 0, 299)), INSIDE);
    EXPECT_EQ(frustum.IsInside(Vector3(0, 0, 301)), OUTSIDE);
}

TEST_F(CameraTest, OrthographicRaysAreParallel)
{
    camera_->SetOrthographic(true);
    camera_->SetOrthoSize(10.0f);
    Ray a = camera_->GetScreenRay(0.0f, 0.0f);
    Ray b = camera_->GetScreenRay(1.0f, 1.0f);
    ExpectNear(a.direction_, Vector3::FORWARD);
    ExpectNear(b.direction_, Vector3::FORWARD);
    // The size of 10 is the full height of the view, and with the untouched aspect ratio also its
    // width, so the top left ray starts 5 left and 5 up.
    ExpectNear(a.origin_, Vector3(-5, 5, 0));
}

}
