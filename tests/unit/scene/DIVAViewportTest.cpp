#include <gtest/gtest.h>

#include "scene/DIVAViewport.h"
#include "support/EngineFixture.h"

namespace {

class ViewportTest : public EngineTest {};

// Where the projection takes the point (x, y).
void Project(const DIVAViewport& viewport, float x, float y, float& outX, float& outY)
{
    float point[4][4] = {{x, y, 0, 1}};
    viewport.GetProjectionMatrix().TransformVec4(point);
    outX = point[0][0];
    outY = point[0][1];
}

TEST_F(ViewportTest, ScaleFlagsDecideWorldUnitsPerPixel)
{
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
    Project(viewport, 640, 360, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);

    viewport.offsetX = 0.5f;
    Project(viewport, -640, 0, x, y);
    EXPECT_FLOAT_EQ(x, -0.5f);

    // 90 degrees turn view-space points by -90 degrees before scaling.
    viewport.offsetX = 0;
    viewport.rotation = 90;
    Project(viewport, 0, 360, x, y);
    EXPECT_NEAR(x, 360.0f / 640.0f, 1e-6);
    EXPECT_NEAR(y, 0.0f, 1e-6);
}

}  // namespace
