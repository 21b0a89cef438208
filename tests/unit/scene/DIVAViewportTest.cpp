/*
 * Checks how DIVAViewport resolves its scale flags, how its projection turns, scales and offsets
 * points, and how its matrices map between normalized, window and world coordinates. Each test
 * builds a fresh viewport, either by setting fields directly or through SetRect and SetScale.
 * Points travel in a 4 x 4 float block that TransformVec4 rewrites in place.
 */
#include <gtest/gtest.h>

#include "scene/DIVAViewport.h"
#include "util/Matrix4x4.h"
#include "support/EngineFixture.h"

namespace {

class ViewportTest : public EngineTest {};

// Where the projection takes the point (x, y).
void Project(const DIVAViewport& viewport, float x, float y, float& outX, float& outY)
{
    // Only the first row carries the point, with w = 1; the other three rows stay zero and are not
    // read.
    float point[4][4] = {{x, y, 0, 1}};
    viewport.GetProjectionMatrix().TransformVec4(point);
    outX = point[0][0];
    outY = point[0][1];
}

TEST_F(ViewportTest, ScaleFlagsDecideWorldUnitsPerPixel)
{
    // Each expected pair is the size over the scale set on that axis: with both set, 1280 / 1280 =
    // 1 and 720 / 360 = 2; with only y set, 720 / 360 = 2 serves x too.
    const struct {
        bool xSet, ySet;
        float xScale, yScale;
        float sx, sy;
    } rows[] = {
        {true, true, 1280, 360, 1, 2},
        {true, false, 1280, 0, 1, 1},  // one scale keeps units square
        {false, true, 0, 360, 2, 2},
        {false, false, 0, 0, 1, 1},  // one unit per pixel
    };
    for (const auto& row : rows) {
        DIVAViewport viewport;
        viewport.xMax = 1280;
        viewport.yMax = 720;
        viewport.xScaleSet = row.xSet;
        viewport.yScaleSet = row.ySet;
        viewport.xScale = row.xScale;
        viewport.yScale = row.yScale;
        float sx, sy;
        viewport.GetScale(sx, sy);
        EXPECT_EQ(sx, row.sx) << row.xSet << row.ySet;
        EXPECT_EQ(sy, row.sy) << row.xSet << row.ySet;
    }
}

TEST_F(ViewportTest, ProjectionRotatesScalesThenOffsets)
{
    DIVAViewport viewport;
    viewport.xMax = 1280;
    viewport.yMax = 720;
    viewport.xScale = 1280;
    viewport.yScaleSet = false;
    float x, y;
    // At one unit per pixel the projection divides by half the size, so 640 / 640 = 1 and 360 /
    // 360 = 1.
    Project(viewport, 640, 360, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);

    // The offset is added after scaling, in normalized units: -640 scales to -1, and -1 + 0.5 =
    // -0.5.
    viewport.offsetX = 0.5f;
    Project(viewport, -640, 0, x, y);
    EXPECT_FLOAT_EQ(x, -0.5f);

    // 90 degrees turn view-space points by -90 degrees before scaling.
    viewport.offsetX = 0;
    viewport.rotation = 90;
    // (0, 360) turned by -90 degrees is (360, 0), and 360 times 2 / 1280 gives 360 / 640.
    Project(viewport, 0, 360, x, y);
    EXPECT_NEAR(x, 360.0f / 640.0f, 1e-6);
    EXPECT_NEAR(y, 0.0f, 1e-6);
}

TEST_F(ViewportTest, SetScaleSwitchesAxesOffAtZero)
{
    DIVAViewport viewport;
    viewport.SetRect(0, 0, 1280, 720);
    viewport.SetScale(1280, 0);
    EXPECT_TRUE(viewport.xScaleSet);
    EXPECT_FALSE(viewport.yScaleSet);
    float sx, sy;
    viewport.GetScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    float x, y;
    // SetRect supplies the size, so the corner (-640, -360) lands on (-1, -1).
    Project(viewport, -640, -360, x, y);
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(y, -1.0f);

    viewport.SetScale(0, 0);
    EXPECT_FALSE(viewport.xScaleSet || viewport.yScaleSet);
    viewport.GetScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    // With neither scale set, m[0] is 2 / width at one unit per pixel.
    EXPECT_FLOAT_EQ(viewport.GetProjectionMatrix().m[0], 2.0f / 1280.0f);
}

// World through view, projection and the window matrix, and back through the
// window-to-world matrix, for a turned, offset and scaled viewport.
TEST_F(ViewportTest, WindowMatricesInvertTheViewChain)
{
    DIVAViewport viewport;
    viewport.SetRect(100, 50, 900, 650);
    viewport.SetScale(400, 0);
    viewport.offsetX = 0.25f;
    viewport.offsetY = -0.5f;
    viewport.rotation = 30;
    Matrix4x4 view;
    view.MakeTranslation2D(-100, 20);  // a camera at (100, -20)

    Matrix4x4 inverse;
    // i % 5 == 0 picks the diagonal elements 0, 5, 10 and 15.
    Matrix4x4::MultiplyInto(viewport.GetInvProjectionMatrix(), viewport.GetProjectionMatrix(), inverse);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(inverse.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5) << "element " << i;

    // Normalized y of 1 lands on the rectangle's top edge at 50, so window y grows downward.
    float corners[4][4] = {{-1, 1, 0, 1}, {1, -1, 0, 1}};
    viewport.GetNormToWndMatrix().TransformVec4(corners);
    EXPECT_FLOAT_EQ(corners[0][0], 100);
    EXPECT_FLOAT_EQ(corners[0][1], 50);
    EXPECT_FLOAT_EQ(corners[1][0], 900);
    EXPECT_FLOAT_EQ(corners[1][1], 650);

    float points[4][4] = {{130, -45, 0, 1}, {0, 0, 0, 1}, {-70, 300, 0, 1}};
    // Copied first because each transform overwrites the block.
    float expected[3][2];
    for (int p = 0; p < 3; ++p)
        expected[p][0] = points[p][0], expected[p][1] = points[p][1];
    view.TransformVec4(points);
    viewport.GetProjectionMatrix().TransformVec4(points);
    viewport.GetNormToWndMatrix().TransformVec4(points);
    viewport.GetWndToWorldMatrix(view).TransformVec4(points);
    for (int p = 0; p < 3; ++p) {
        EXPECT_NEAR(points[p][0], expected[p][0], 1e-3) << "point " << p;
        EXPECT_NEAR(points[p][1], expected[p][1], 1e-3) << "point " << p;
    }
}

}  // namespace
