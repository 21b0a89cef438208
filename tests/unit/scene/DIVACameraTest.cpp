/*
 * Checks DIVACamera's projection and billboard matrices by pushing view-space points through them
 * with Project and comparing the results after the divide by w. The projection cases set camera
 * fields directly and use a 200 x 100 viewport. The billboard case calls UpdateLocalToWorld after
 * setting location, rotation and scale, and before it reads the matrix.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/DIVACamera.h"
#include "scene/DIVAViewport.h"
#include "support/EngineFixture.h"

namespace {

class CameraTest : public EngineTest {};

// Clip coordinates of a view-space point, divided by w.
void Project(const Matrix4x4& projection, float x, float y, float z, float out[3])
{
    float point[4][4] = {{x, y, z, 1}};
    projection.TransformVec4(point);
    for (int i = 0; i < 3; ++i)
        out[i] = point[0][i] / point[0][3];
}

TEST_F(CameraTest, PerspectiveSpansTheFieldOfViewAcrossTheWidth)
{
    DIVAViewport viewport;
    viewport.SetRect(0, 0, 200, 100);
    viewport.SetScale(0, 0);
    StrongRef<DIVACamera> camera(new DIVACamera);
    camera->fieldOfView = 90;
    camera->nearPlane = 1;
    camera->farPlane = 100;
    Matrix4x4 projection = camera->GetProjectionMatrix(viewport);
    float p[3];
    // A 90 degree field across the 200 wide viewport reaches x = 10 at distance 10, and the 2:1
    // aspect puts the top at y = 5, so this corner lands at (1, 1); the near and far planes map to
    // depth -1 and 1.
    Project(projection, 10, 5, -10, p);  // the top-right edge at distance 10
    EXPECT_NEAR(p[0], 1.0f, 1e-5);
    EXPECT_NEAR(p[1], 1.0f, 1e-5);
    Project(projection, 0, 0, -1, p);
    EXPECT_NEAR(p[2], -1.0f, 1e-5);
    Project(projection, 0, 0, -100, p);
    EXPECT_NEAR(p[2], 1.0f, 1e-5);
}

TEST_F(CameraTest, OrthographicFollowsTheViewportScaleRotationAndOffset)
{
    DIVAViewport viewport;
    viewport.SetRect(0, 0, 200, 100);
    viewport.SetScale(0, 0);
    StrongRef<DIVACamera> camera(new DIVACamera);
    camera->ortho = true;
    camera->nearPlane = 2;
    camera->farPlane = 10;
    float p[3];
    // The orthographic view spans half the viewport on either side of the centre: x 100 of 200
    // gives 1, y -50 of 100 gives -1, and z -2 on the near plane gives -1.
    Project(camera->GetProjectionMatrix(viewport), 100, -50, -2, p);
    EXPECT_NEAR(p[0], 1.0f, 1e-6);
    EXPECT_NEAR(p[1], -1.0f, 1e-6);
    EXPECT_NEAR(p[2], -1.0f, 1e-6);

    // Turned by -90 degrees, then scaled, then offset.
    viewport.rotation = 90;
    viewport.offsetX = 0.5f;
    // Traced: (0, 50) turned by -90 degrees becomes (50, 0), dividing by 100 gives x 0.5, and the
    // offset adds 0.5 for x 1; z -10 is the far plane.
    Project(camera->GetProjectionMatrix(viewport), 0, 50, -10, p);
    EXPECT_NEAR(p[0], 1.0f, 1e-6);
    EXPECT_NEAR(p[1], 0.0f, 1e-6);
    EXPECT_NEAR(p[2], 1.0f, 1e-6);
}

TEST_F(CameraTest, BillboardKeepsOnlyTheRotation)
{
    StrongRef<DIVACamera> camera(new DIVACamera);
    camera->SetLoc(Vec3{5, 6, 7});
    camera->SetRot(Vec3{0, 0, 90});
    camera->SetScl(Vec3{2, 3, 4});
    camera->UpdateLocalToWorld();
    // The first column is the x axis turned 90 degrees onto y; neither the location 5, 6, 7 nor
    // the scale 2, 3, 4 leaves a trace.
    const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix4x4 billboard = camera->GetBillboardMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(billboard.m[i], expected[i], 1e-6) << "element " << i;
}

}  // namespace
