// Scissor rectangles: their parents, their window rectangles, and props
// drawn clipped to them in the headless context. The frame is 16 x 16 pixels
// and the matrices the identity, so world x maps to window pixel 8 x + 8 and
// world y to GL row 8 y + 8 (rows counted from the bottom).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAScissorRect.h"
#include "rez/REZ.h"
#include "scene/DIVAProp.h"
#include "support/DeviceGlTest.h"
#include "support/GlCallRecorder.h"

namespace {

using Pixel = std::array<int, 2>;

class ScissorRectTest : public EngineTest {};

TEST_F(ScissorRectTest, RectanglesKeepTheirCornersAndRefuseCyclesOfParents)
{
    ASSERT_EQ(Run("a = DIVAScissorRect.new(); b = DIVAScissorRect.new(); c = DIVAScissorRect.new()\n"
                  "a:setRect(10, 20, 30, 40)\n"
                  "x0, y0, x1, y1 = a:getRect()\n"
                  "assert(x0 == 10 and y0 == 20 and x1 == 30 and y1 == 40)\n"
                  "b:setRect(30, 40, 10, 20)\n"
                  "x0, y0, x1, y1 = b:getRect()\n"
                  "assert(x0 == 30 and y0 == 40 and x1 == 10 and y1 == 20, 'unsorted')\n"
                  "assert(a.setLoc and a:getClassName() == 'DIVAScissorRect')"),
              "");
    auto* a = GlobalObject<DIVAScissorRect>("a");
    auto* b = GlobalObject<DIVAScissorRect>("b");
    auto* c = GlobalObject<DIVAScissorRect>("c");
    const uint32_t aCount = a->StrongCount();
    const uint32_t cCount = c->StrongCount();

    ASSERT_EQ(Run("b:setScissorRect(a); c:setScissorRect(b)"), "");
    EXPECT_EQ(a->StrongCount(), aCount + 1);
    ASSERT_EQ(Run("a:setScissorRect(c); a:setScissorRect(a); b:setScissorRect(b)"), "");
    EXPECT_EQ(a->ParentRect(), nullptr) << "a cycle through c and b";
    EXPECT_EQ(b->ParentRect(), a) << "b stays under a";
    // A refused parent is not held.
    EXPECT_EQ(c->StrongCount(), cCount);

    ASSERT_EQ(Run("b:setScissorRect(nil)"), "");
    EXPECT_EQ(b->ParentRect(), nullptr);
    EXPECT_EQ(a->StrongCount(), aCount) << "nil releases the parent";
    ASSERT_EQ(Run("a:setScissorRect(c)"), "") << "no cycle once b let go";
    EXPECT_EQ(a->ParentRect(), c);
}

TEST_F(ScissorRectTest, WindowRectangleIsTheProjectionsBoundsClampedIntoTheParent)
{
    Matrix4x4 toWindow;  // world unit = 10 pixels, origin at (100, 50), y down
    toWindow.MakeIdentity();
    toWindow.m[0] = 10;
    toWindow.m[5] = -10;
    toWindow.m[12] = 100;
    toWindow.m[13] = 50;
    StrongRef<DIVAScissorRect> parent(new DIVAScissorRect);
    StrongRef<DIVAScissorRect> child(new DIVAScissorRect);
    parent->SetRect(-2, -2, 2, 2);
    child->SetRect(1, 1, 5, 0);
    const struct {
        const char* what;
        bool nested;
        Rect2D want;
    } rows[] = {
        {"alone, corners in any order", false, {110, 150, 40, 50}},
        {"clamped into the parent", true, {110, 120, 40, 50}},
    };
    for (const auto& row : rows) {
        child->SetParentRect(row.nested ? parent.Get() : nullptr);
        const Rect2D r = child->ComputeDeviceRect(toWindow);
        EXPECT_EQ(r.xMin, row.want.xMin) << row.what;
        EXPECT_EQ(r.xMax, row.want.xMax) << row.what;
        EXPECT_EQ(r.yMin, row.want.yMin) << row.what;
        EXPECT_EQ(r.yMax, row.want.yMax) << row.what;
    }

    // Disjoint: an empty rectangle on the parent's border.
    child->SetRect(5, 5, 6, 6);
    Rect2D r = child->ComputeDeviceRect(toWindow);
    EXPECT_EQ(r.xMin, 120);
    EXPECT_EQ(r.xMax, 120);
    EXPECT_EQ(r.yMin, 30);
    EXPECT_EQ(r.yMax, 30);

    // A projection with w = 0 at the corners has no finite point: all NaN,
    // passed on to the children.
    Matrix4x4 flat = toWindow;
    flat.m[15] = 0;
    r = parent->ComputeDeviceRect(flat);
    EXPECT_TRUE(std::isnan(r.xMin) && std::isnan(r.xMax) && std::isnan(r.yMin) && std::isnan(r.yMax));
    r = child->ComputeDeviceRect(flat);
    EXPECT_TRUE(std::isnan(r.xMin) && std::isnan(r.yMax));
}

class PropScissorTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        SetGlobalObject("white", new SolidTexture(0xFFFFFFFF));
        ASSERT_EQ(Run("d = DIVAGfxQuad2D.new(); d:setTexture(white); d:setRect(-1, -1, 1, 1)\n"
                      "p = DIVAProp.new(); p:setDeck(d)\n"
                      "s = DIVAScissorRect.new(); s:setRect(-0.5, -0.5, 0.5, 0.5); p:setScissorRect(s)\n"
                      "DIVARenderMgr.setRenderTable({ p })"),
                  "");
    }

    // Runs the script, draws a frame after one step, and compares the
    // listed pixels with white (lit) and black.
    void ExpectFrame(const std::string& script, std::initializer_list<Pixel> lit, std::initializer_list<Pixel> dark)
    {
        ASSERT_EQ(Run(script), "") << script;
        Frame();
        for (const auto& [pixels, want] : {std::pair{lit, 255}, std::pair{dark, 0}}) {
            for (const Pixel& at : pixels) {
                const std::array<uint8_t, 4> got = ReadPixel(at[0], at[1]);
                EXPECT_LE(std::abs(int(got[0]) - want), 2)
                    << script << "\npixel (" << at[0] << ", " << at[1] << "): got " << int(got[0]) << ", want "
                    << want;
            }
        }
    }
};

TEST_F(PropScissorTest, PropsDrawOnlyInsideTheWindowBoxOfTheirRectangle)
{
    ExpectFrame("", {{4, 4}, {11, 11}, {4, 11}}, {{3, 8}, {12, 8}, {8, 3}, {8, 12}});
    ExpectFrame("s:setRect(0, 0, 1, 0.5)", {{8, 8}, {15, 11}}, {{7, 8}, {8, 12}, {8, 7}});
    // Turned by 45 degrees: the box around the turned square, +-5.66 pixels.
    ExpectFrame("s:setRect(-0.5, -0.5, 0.5, 0.5); s:setRot(0, 0, 45)", {{2, 2}, {12, 12}, {2, 12}},
                {{1, 8}, {13, 8}, {8, 1}, {8, 13}});
    // Parented to a transform that moves.
    ExpectFrame("s:setRot(0, 0, 0); t = DIVATransform.new(); s:setParent(t); t:setLoc(0.5, 0)",
                {{8, 8}, {15, 8}}, {{7, 8}, {8, 12}});
    ExpectFrame("t:setLoc(-0.5, 0)", {{0, 8}, {7, 8}}, {{8, 8}});
    // Nested: clipped to the parent's lower left quadrant as well.
    ExpectFrame("s:setParent(); q = DIVAScissorRect.new(); q:setRect(-1, -1, 0, 0); s:setScissorRect(q)",
                {{4, 4}, {7, 7}}, {{8, 8}, {4, 8}, {8, 4}, {3, 3}});
    // Entirely outside its parent: nothing at all.
    ExpectFrame("q:setRect(0.6, 0.6, 1, 1)", {}, {{8, 8}, {13, 14}, {4, 4}, {15, 15}});
    auto* s = GlobalObject<DIVAScissorRect>("s");
    const Rect2D border = s->ComputeDeviceRect(device->WorldToWindowMatrix());
    EXPECT_EQ(border.xMin, border.xMax) << "zero width on the parent's left edge";
    EXPECT_FLOAT_EQ(border.xMin, 12.8f);
    // Without a rectangle the prop draws unclipped again.
    ExpectFrame("p:setScissorRect()", {{0, 0}, {15, 15}, {8, 8}}, {});
}

// A rectangle in the plane of a perspective eye projects with w = 0: the
// prop draws nothing, and no float-to-integer conversion overflows.
TEST_F(PropScissorTest, RectangleInTheEyePlaneOfAPerspectiveViewClipsEverything)
{
    Matrix4x4 perspective;
    perspective.InitPerspective(1, 1, 1, 100);
    device->StoreVertexMatrix(MATRIX_PROJECTION, perspective);
    // At z = -2 the quad covers half the frame, pixels 4 to 11.
    ExpectFrame("p:setLoc(0, 0, -2); p:setScissorRect()", {{4, 4}, {11, 11}}, {{3, 3}, {12, 12}});
    ExpectFrame("p:setScissorRect(s); s:setLoc(0, 0, -2)", {{6, 6}, {9, 9}}, {{5, 5}, {10, 10}});
    ExpectFrame("s:setLoc(0, 0, 0)", {}, {{4, 4}, {8, 8}, {11, 11}});
    // A corner at the eye itself divides 0 by 0: the box is empty as well.
    GlCallRecorder recorder;
    ExpectFrame("s:setRect(0, 0, 0.5, 0.5)", {}, {{8, 8}, {10, 10}});
    const GlCallRecorder::Call* last = nullptr;
    for (const auto& call : recorder.Calls())
        last = call.name == "glScissor" ? &call : last;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->args, (std::vector<double>{0, kSurfaceSize, 0, 0}));
}

// In a layer showing one world unit per pixel the rectangle goes through the
// camera like its prop; in the plane of a perspective camera's eye it clips
// everything.
TEST_F(PropScissorTest, InALayerTheBoxFollowsTheCameraAndTheEyePlaneClipsAll)
{
    ASSERT_EQ(Run("viewport = DIVAViewport.new(); viewport:setSize(16, 16); viewport:setScale(16, 16)\n"
                  "camera = DIVACamera.new(); camera:setOrtho(true); camera:setLoc(0, 0, 100)\n"
                  "layer = DIVALayer.new(); layer:setViewport(viewport); layer:setCamera(camera)\n"
                  "big = DIVAGfxQuad2D.new(); big:setTexture(white); big:setRect(-8, -8, 8, 8)\n"
                  "lp = DIVAProp.new(); lp:setDeck(big); lp:setScl(2, 2); layer:insertProp(lp)\n"
                  "ls = DIVAScissorRect.new(); ls:setRect(-2, -2, 2, 2); lp:setScissorRect(ls)\n"
                  "DIVARenderMgr.setRenderTable({ layer })"),
              "");
    ExpectFrame("", {{6, 6}, {9, 9}}, {{5, 8}, {10, 8}, {8, 5}, {8, 10}});
    ExpectFrame("camera:setLoc(3, 0, 100)", {{3, 8}, {6, 8}}, {{2, 8}, {7, 8}});
    // From 10 units away, +-2 units span 2.77 pixels each side of the centre.
    ExpectFrame("camera:setOrtho(false); camera:setLoc(0, 0, 10)", {{5, 5}, {10, 10}}, {{4, 8}, {11, 8}});
    ExpectFrame("ls:setLoc(0, 0, 10)", {}, {{5, 5}, {8, 8}, {10, 10}});
    ExpectFrame("lp:setScissorRect()", {{0, 0}, {8, 8}, {15, 15}}, {});
}

TEST_F(PropScissorTest, DeviceBoxesSaturateAndNonFiniteScissorBoxesAreEmpty)
{
    const float inf = INFINITY, nan = NAN;
    const struct {
        const char* what;
        std::array<float, 4> rect;
        std::array<double, 4> viewport;  // glViewport arguments
        std::array<double, 4> scissor;   // glScissor arguments
    } rows[] = {
        {"finite", {2, 6, 1, 5}, {2, 11, 4, 4}, {2, 11, 4, 4}},
        {"huge", {-3e9f, 3e9f, 0, 16}, {INT32_MIN, 0, INT32_MAX, 16}, {INT32_MIN, 0, INT32_MAX, 16}},
        {"infinite", {0, inf, 0, 16}, {0, 0, INT32_MAX, 16}, {0, 16, 0, 0}},
        {"NaN", {nan, 4, 0, 16}, {0, 0, 0, 16}, {0, 16, 0, 0}},
    };
    for (const auto& row : rows) {
        device->DisableScissor();
        GlCallRecorder recorder;
        device->ApplyViewport(row.rect.data());
        device->ApplyScissor(row.rect.data());
        ASSERT_EQ(recorder.Count("glViewport"), 1u) << row.what;
        ASSERT_EQ(recorder.Count("glScissor"), 1u) << row.what;
        for (const auto& call : recorder.Calls()) {
            if (call.name == "glViewport") {
                EXPECT_EQ(call.args, std::vector<double>(row.viewport.begin(), row.viewport.end())) << row.what;
            } else if (call.name == "glScissor") {
                EXPECT_EQ(call.args, std::vector<double>(row.scissor.begin(), row.scissor.end())) << row.what;
            }
        }
    }
    device->ResetViewport();
}

}  // namespace
