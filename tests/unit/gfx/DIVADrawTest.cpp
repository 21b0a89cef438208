// Immediate drawing and debug-line styles, seen through the vertices each
// draw call reads (GL call recorder) and through pixels read back. Drawing
// starts from the line state with identity matrices, so positions arrive in
// clip space as written; the frame is 16 x 16 pixels.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/DIVADebugLines.h"
#include "gfx/DIVADraw.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAShaderMgr.h"
#include "scene/DIVAProp.h"
#include "support/DeviceGlTest.h"
#include "support/GlCallRecorder.h"
#include "support/StdoutCapture.h"

namespace {

using Points = std::vector<std::vector<float>>;

// The fixture makes every matrix stage identity and prepares the line state, so the positions a
// script writes reach the GL call recorder unchanged.
class DIVADrawTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        Matrix4x4 identity;
        identity.MakeIdentity();
        for (uint32_t stage = 0; stage < MATRIX_STAGE_COUNT; ++stage)
            device->StoreVertexMatrix(stage, identity);
        // With all stages identity, moving transforms to the CPU leaves the recorded positions as
        // written; the ray test sets this to 0 to see the view matrix kept off the vertices.
        device->SetCpuTransformStages(3);
        DIVADraw::PrepareLineState();
    }

    // Runs the script and draws what it left pending.
    void Draw(const std::string& script)
    {
        // An ASSERT inside this void helper only returns from Draw; on success the pending
        // vertices are flushed so the caller's recorder sees the shape's draw.
        ASSERT_EQ(Run(script), "") << script;
        device->DrawPendingVertices();
    }

    // The x, y of each vertex a draw read.
    static Points XY(const GlCallRecorder::Call& draw)
    {
        // Attribute 0 holds x, y, z and w per vertex; only x and y are kept so the cases can list
        // points in 2D.
        Points points = GlCallRecorder::ClientFloats(draw, 0);
        for (auto& p : points)
            p.resize(2);
        return points;
    }

    // The packed colour of each vertex a draw read (attribute 1, 4 bytes).
    static std::vector<uint32_t> Colors(const GlCallRecorder::Call& draw)
    {
        return GlCallRecorder::ClientWords(draw, 1);
    }

    static void ExpectNear(const Points& got, const Points& want, const std::string& what)
    {
        // A size mismatch stops the check; then only the components the expected point lists are
        // compared, within 1e-5.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t c = 0; c < want[i].size(); ++c)
                EXPECT_NEAR(got[i][c], want[i][c], 1e-5) << what << ": vertex " << i << " component " << c;
    }
};

}  // namespace

TEST_F(DIVADrawTest, ShapesWriteTheirPrimitivesAndPoints)
{
    struct Case {
        const char* script;
        GLenum mode;
        Points points;
    } cases[] = {
        {"DIVADraw.fillRect(0, 0, 10, 10)", GL_TRIANGLE_STRIP, {{0, 0}, {10, 0}, {0, 10}, {10, 10}}},
        {"DIVADraw.drawRect(1, 2, 3, 4)", GL_LINE_LOOP, {{1, 2}, {3, 2}, {3, 4}, {1, 4}}},
        {"DIVADraw.drawCircle(1, 2, 3, 4)", GL_LINE_LOOP, {{1, -1}, {-2, 2}, {1, 5}, {4, 2}}},
        {"DIVADraw.fillCircle(0, 0, 1, 4)", GL_TRIANGLE_FAN, {{0, -1}, {-1, 0}, {0, 1}, {1, 0}}},
        {"DIVADraw.drawEllipse(0, 0, 2, 1, 4)", GL_LINE_LOOP, {{0, -1}, {-2, 0}, {0, 1}, {2, 0}}},
        {"DIVADraw.fillEllipse(5, 5, 1, 2, 2)", GL_TRIANGLE_FAN, {{5, 3}, {5, 7}}},
        {"DIVADraw.drawLine(1, 2, 3, 4, 5)", GL_LINE_STRIP, {{1, 2}, {3, 4}}},
        {"DIVADraw.drawLine({ 1, 2, 'x', 4, '5', 6, 7 })", GL_LINE_STRIP, {{1, 2}, {0, 4}, {5, 6}}},
        {"DIVADraw.fillFan(0, 0, 1, 0, 1, 1, {})", GL_TRIANGLE_FAN, {}},
        {"DIVADraw.fillFan({ 0, 0, 1, 0, 1, 1 }, 'ignored', {})", GL_TRIANGLE_FAN, {{0, 0}, {1, 0}, {1, 1}}},
        {"DIVADraw.drawPoints(0.5, 0.25, true, 1)", GL_POINTS, {{0.5f, 0.25f}, {0, 1}}},
    };
    for (const Case& c : cases) {
        GlCallRecorder recorder;
        Draw(c.script);
        const auto draws = recorder.DrawArraysCalls();
        if (c.points.empty()) {
            // An empty point list means the script must produce no draw call at all.
            EXPECT_EQ(draws.size(), 0u) << c.script;
            continue;
        }
        ASSERT_EQ(draws.size(), 1u) << c.script;
        // glDrawArrays takes mode, first and count, so count must equal the number of expected
        // points.
        EXPECT_EQ(draws[0]->args, (std::vector<double>{double(c.mode), 0, double(c.points.size())})) << c.script;
        ExpectNear(XY(*draws[0]), c.points, c.script);
    }
}

TEST_F(DIVADrawTest, LoopsDrawAtOnceWhileSegmentsShareOneBatch)
{
    GlCallRecorder recorder;
    // Each rectangle outline is a line loop and cannot share a batch, so two calls give two draws.
    ASSERT_EQ(Run("DIVADraw.drawRect(0, 0, 1, 1); DIVADraw.drawRect(0, 0, 2, 2)"), "");
    EXPECT_EQ(recorder.DrawCalls(), 2u) << "each loop is drawn on its own";

    recorder.Clear();
    ASSERT_EQ(Run("DIVADraw.drawBoxOutline(0, 0, 0, 1, 1, 1); DIVADraw.drawBoxOutline(2, 2, 2)"), "");
    EXPECT_EQ(recorder.DrawCalls(), 0u) << "segments wait in the batch";
    // Each box has 12 edges of two ends, 24 vertices, so two boxes leave 48 vertices waiting.
    EXPECT_EQ(device->BatchBytes(), 48u * DIVADraw::kVertexBytes);
    device->DrawPendingVertices();
    const auto draws = recorder.DrawArraysCalls();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->args, (std::vector<double>{GL_LINES, 0, 48}));
    // Each of the first box's twelve edges runs along one axis, from 0 to 1.
    const Points ends = GlCallRecorder::ClientFloats(*draws[0], 0);
    int alongAxis[3] = {};
    // Edge e uses vertices 2e and 2e + 1; each must change exactly one axis by 1, with four edges
    // along each axis.
    for (int edge = 0; edge < 12; ++edge) {
        const auto& a = ends[size_t(2 * edge)];
        const auto& b = ends[size_t(2 * edge + 1)];
        int changed = 0;
        for (int axis = 0; axis < 3; ++axis) {
            if (a[size_t(axis)] != b[size_t(axis)]) {
                ++changed;
                ++alongAxis[axis];
                EXPECT_EQ(std::fabs(a[size_t(axis)] - b[size_t(axis)]), 1.0f) << "edge " << edge;
            }
        }
        EXPECT_EQ(changed, 1) << "edge " << edge;
    }
    EXPECT_EQ(alongAxis[0], 4);
    EXPECT_EQ(alongAxis[1], 4);
    EXPECT_EQ(alongAxis[2], 4);
    // The second box is a point: all its defaults repeat x0, y0, z0.
    for (size_t i = 24; i < 48; ++i)
        EXPECT_EQ(ends[i], (std::vector<float>{2, 2, 2, 1})) << i;
}

TEST_F(DIVADrawTest, RaysSpanTheViewOrDrawNothing)
{
    struct Case {
        const char* script;
        Points ends;  // empty: nothing drawn
    } cases[] = {
        {"DIVADraw.drawRay(0.3, 0.5, 2, 0)", {{-1, 0.5f}, {1, 0.5f}}},
        {"DIVADraw.drawRay(0.25, 0.3, 0, -1)", {{0.25f, -1}, {0.25f, 1}}},
        {"DIVADraw.drawRay(0, 0, 1, 1)", {{-1, -1}, {1, 1}}},
        {"DIVADraw.drawRay(0, 0.5, 1, 0.5)", {{-1, 0}, {1, 1}}},
        {"DIVADraw.drawRay(0, 0, 0, 0)", {}},
        {"DIVADraw.drawRay(0, 5, 1, 0)", {}},
        {"DIVADraw.drawRay(-3, 0, 0, 1)", {}},
        {"DIVADraw.drawRay(0, 3, 1, 1)", {}},
    };
    for (const Case& c : cases) {
        GlCallRecorder recorder;
        Draw(c.script);
        const auto draws = recorder.DrawArraysCalls();
        if (c.ends.empty()) {
            EXPECT_EQ(draws.size(), 0u) << c.script;
            continue;
        }
        ASSERT_EQ(draws.size(), 1u) << c.script;
        EXPECT_EQ(draws[0]->args[0], GL_LINES) << c.script;
        ExpectNear(XY(*draws[0]), c.ends, c.script);
    }

    // Through a view that halves x, the ray still spans the view: world x
    // from -2 to 2.
    Matrix4x4 view;
    view.MakeIdentity();
    // m[0] scales x by 0.5, so the view's edges at clip x ±1 lie at world x ±2.
    view.m[0] = 0.5f;
    device->StoreVertexMatrix(MATRIX_VIEW, view);
    // The expected ends are world coordinates, so the view matrix must not be applied to the
    // recorded vertices.
    device->SetCpuTransformStages(0);
    GlCallRecorder recorder;
    Draw("DIVADraw.drawRay(0, 0.5, 1, 0)");
    ASSERT_EQ(recorder.DrawArraysCalls().size(), 1u);
    ExpectNear(XY(*recorder.DrawArraysCalls()[0]), {{-2, 0.5f}, {2, 0.5f}}, "scaled view");
}

TEST_F(DIVADrawTest, AnimCurvesDrawTheirStrip)
{
    GlCallRecorder recorder;
    // Two linear keys from (0, 0) to (2, 10) at resolution 4 give 5 points, one every 0.5 in x.
    Draw("c = DIVAAnimCurve.new(); c:reserveKeys(2)\n"
         "c:setKey(1, 0, 0, DIVAEaseType.LINEAR); c:setKey(2, 2, 10, DIVAEaseType.LINEAR)\n"
         "DIVADraw.drawAnimCurve(c, 4)");
    const auto draws = recorder.DrawArraysCalls();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->args, (std::vector<double>{GL_LINE_STRIP, 0, 5}));
    ExpectNear(XY(*draws[0]), {{0, 0}, {0.5f, 2.5f}, {1, 5}, {1.5f, 7.5f}, {2, 10}}, "curve");

    recorder.Clear();
    // drawAnimCurve(c) defaults to resolution 1, two points; a prop is no curve and a missing
    // argument is none, so both draw nothing.
    Draw("DIVADraw.drawAnimCurve(c); DIVADraw.drawAnimCurve(DIVAProp.new(), 4); DIVADraw.drawAnimCurve()");
    ASSERT_EQ(recorder.DrawArraysCalls().size(), 1u) << "resolution 1 by default; no curve, nothing";
    EXPECT_EQ(recorder.DrawArraysCalls()[0]->args, (std::vector<double>{GL_LINE_STRIP, 0, 2}));
}

TEST_F(DIVADrawTest, PrimitivesLongerThanTheBatchAreRefusedCheaply)
{
    // fit is how many vertices the batch holds, the bound every refusal below is measured against.
    const uint32_t fit = DIVAGfxDevice::kBatchBytes / DIVADraw::kVertexBytes;
    ASSERT_EQ(Run("c = DIVAAnimCurve.new(); c:reserveKeys(2); c:setKey(1, 0, 0); c:setKey(2, 1, 1)\n"
                  "points = {}\n"
                  "for i = 1, 2 * " + std::to_string(fit + 1) + " do points[i] = i % 7 end"),
              "");
    struct Case {
        std::string script;
        size_t draws;
    } cases[] = {
        {"DIVADraw.drawPoints(points)", 0},
        {"DIVADraw.fillFan(points)", 0},
        {"DIVADraw.drawCircle(0, 0, 1, 2^32 - 1)", 0},
        {"DIVADraw.fillEllipse(0, 0, 1, 1, " + std::to_string(fit + 1) + ")", 0},
        {"DIVADraw.drawAnimCurve(c, 2^32 - 1)", 0},
        {"DIVADraw.drawAnimCurve(c, " + std::to_string(fit) + ")", 0},
        // The largest that fit are drawn whole.
        {"DIVADraw.drawCircle(0, 0, 1, " + std::to_string(fit) + ")", 1},
        {"DIVADraw.drawAnimCurve(c, " + std::to_string(fit - 1) + ")", 1},
    };
    for (const Case& c : cases) {
        GlCallRecorder recorder;
        StdoutCapture capture;
        const auto start = std::chrono::steady_clock::now();
        Draw(c.script);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string log = capture.Finish();
        EXPECT_EQ(recorder.DrawCalls(), c.draws) << c.script;
        // The log message must appear exactly when the primitive is refused.
        EXPECT_EQ(log.find("larger than the vertex batch") != std::string::npos, c.draws == 0) << c.script << log;
        // With 2^32 - 1 steps, computing the points before refusing would take far longer than two
        // seconds.
        EXPECT_LT(seconds, 2.0) << c.script << ": a refusal computes no points";
        // A refusal must leave nothing in the batch, or it would be drawn with the next primitive.
        EXPECT_EQ(device->BatchBytes(), 0u) << c.script;
    }
    // The next primitive draws as usual.
    GlCallRecorder recorder;
    Draw("DIVADraw.fillRect(0, 0, 1, 1)");
    EXPECT_EQ(recorder.DrawCalls(), 1u);
}

TEST_F(DIVADrawTest, PointsAreOnePixelWhateverThePointSize)
{
    ASSERT_TRUE(device->programmable);
    EXPECT_EQ(device->currentShader, Registry<DIVAShaderMgr>()->GetShader(LINE_SHADER));
    // Clearing first makes every pixel not written by the points read back as 0.
    device->ClearFrame();
    // Pixel centres of (4, 4) and (11, 6) in clip space.
    Draw("DIVAGfxDevice.setPointSize(8)\n"
         "DIVAGfxDevice.setPenColor(1, 1, 1, 1)\n"
         "DIVADraw.drawPoints((4.5 / 8) - 1, (4.5 / 8) - 1, (11.5 / 8) - 1, (6.5 / 8) - 1)");
    // On the 16-pixel frame pixel x has its centre at clip (x + 0.5) / 8 - 1, which the script
    // uses for (4, 4) and (11, 6); their neighbours must stay dark despite point size 8.
    for (auto [x, y] : {std::pair{4, 4}, {11, 6}})
        EXPECT_EQ(ReadPixel(x, y)[0], 255) << x << ", " << y;
    for (auto [x, y] : {std::pair{3, 4}, {5, 4}, {4, 3}, {4, 5}, {10, 6}, {12, 6}, {11, 7}})
        EXPECT_EQ(ReadPixel(x, y)[0], 0) << x << ", " << y;
}

TEST_F(DIVADrawTest, LinesDrawInThePenColourAndThePreparedState)
{
    device->ClearFrame();
    Draw("DIVAGfxDevice.setPenColor(0, 1, 0, 1)\n"
         "DIVADraw.fillRect(-1, -1, 0, 0)\n"
         "DIVAGfxDevice.setPenColor(1, 0, 0, 1)\n"
         "DIVADraw.drawLine(-1, 0.5625, 1, 0.5625)");
    // The green rectangle covers the lower-left quarter, pixels 0 to 7, so (2, 2) is green.
    EXPECT_EQ(ReadPixel(2, 2), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    // y = 0.5625 is (12.5 / 8) - 1, the centre of row 12, so the red line lights (12, 12) and
    // leaves row 10 black.
    EXPECT_EQ(ReadPixel(12, 12), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(12, 10), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    // The prepared line state binds no texture unit.
    EXPECT_EQ(device->boundUnits, 0u);
}

// Debug-line styles -------------------------------------------------------------

TEST_F(DIVADrawTest, StylesShowHideAndKeepTheirColourAndWidth)
{
    // Every style starts hidden, opaque white and one pixel wide; an id at STYLE_COUNT has no
    // style.
    const DIVADebugLines* lines = Registry<DIVADebugLines>();
    for (uint32_t id = 0; id < DIVADebugLines::STYLE_COUNT; ++id) {
        const DIVADebugLines::Style* style = lines->GetStyle(id);
        ASSERT_NE(style, nullptr);
        EXPECT_FALSE(style->visible) << id;
        EXPECT_EQ(style->color, 0xFFFFFFFFu) << id;
        EXPECT_EQ(style->width, 1.0f) << id;
    }
    EXPECT_EQ(lines->GetStyle(DIVADebugLines::STYLE_COUNT), nullptr);

    struct Case {
        const char* script;
        uint32_t id;
        bool visible;
        uint32_t color;
        float width;
    } cases[] = {
        {"DIVADebugLines.setStyle(DIVADebugLines.PROP_WORLD_BOUNDS)", 3, true, 0xFFFFFFFF, 1},
        {"DIVADebugLines.setStyle(3, 2, 0.5, 0, 1, 0.25)", 3, true, 0x3FFF007F, 2},
        {"DIVADebugLines.showStyle(3, false)", 3, false, 0x3FFF007F, 2},
        {"DIVADebugLines.showStyle(3)", 3, true, 0x3FFF007F, 2},
        {"DIVADebugLines.setStyle(6, 3)", 6, true, 0xFFFFFFFF, 3},
        {"DIVADebugLines.setStyle(2.5, 4, 0, 0, 0, 0)", 2, true, 0, 4},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.script), "") << c.script;
        const DIVADebugLines::Style* style = lines->GetStyle(c.id);
        EXPECT_EQ(style->visible, c.visible) << c.script;
        EXPECT_EQ(style->color, c.color) << c.script;
        EXPECT_EQ(style->width, c.width) << c.script;
    }

    // A copy of all styles before the bad calls shows that none of them changed anything.
    DIVADebugLines::Style before[DIVADebugLines::STYLE_COUNT];
    for (uint32_t id = 0; id < DIVADebugLines::STYLE_COUNT; ++id)
        before[id] = *lines->GetStyle(id);
    // Negative, fractional below zero, huge, NaN and infinite ids and non-numeric arguments must
    // be ignored without a script error.
    ASSERT_EQ(Run("for _, id in ipairs { -1, 7, 2^32 + 3, 1e30, 0/0, 1/0, -0.5 } do\n"
                  "  DIVADebugLines.setStyle(id, 9, 0, 0, 0, 0); DIVADebugLines.showStyle(id, false)\n"
                  "end\n"
                  "DIVADebugLines.setStyle('3'); DIVADebugLines.setStyle(); DIVADebugLines.showStyle({}, false)"),
              "");
    for (uint32_t id = 0; id < DIVADebugLines::STYLE_COUNT; ++id) {
        const DIVADebugLines::Style* style = lines->GetStyle(id);
        EXPECT_EQ(style->visible, before[id].visible) << id;
        EXPECT_EQ(style->color, before[id].color) << id;
        EXPECT_EQ(style->width, before[id].width) << id;
    }
}

TEST_F(DIVADrawTest, PropsOutlineTheirBoundsInTheStyles)
{
    // The quad prop moved to x = 2 and updated at once, so its bounds are ready for DrawDebug.
    ASSERT_EQ(Run("d = DIVAGfxQuad2D.new(); p = DIVAProp.new(); p:setDeck(d); p:setLoc(2, 0); p:forceUpdate()"), "");
    DIVAProp* prop = GlobalObject<DIVAProp>("p");
    ASSERT_NE(prop, nullptr);

    struct Case {
        const char* styles;
        std::vector<uint32_t> colors;  // of each outline, model bounds first
        float width;
    } cases[] = {
        {"", {}, 1},
        {"DIVADebugLines.setStyle(DIVADebugLines.PROP_WORLD_BOUNDS, 1, 0.5, 1, 1, 1)", {0xFFFFFF7F}, 1},
        {"DIVADebugLines.setStyle(DIVADebugLines.PROP_MODEL_BOUNDS, 1, 0, 0, 1, 1)", {0xFFFF0000, 0xFFFFFF7F}, 1},
        {"DIVADebugLines.showStyle(DIVADebugLines.PROP_WORLD_BOUNDS, false)", {0xFFFF0000}, 1},
        {"DIVADebugLines.setStyle(DIVADebugLines.PROP_MODEL_BOUNDS, 3, 0, 1, 0, 1)", {0xFF00FF00}, 3},
        {"DIVADebugLines.showStyle(DIVADebugLines.PROP_MODEL_BOUNDS, false)", {}, 3},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.styles), "") << c.styles;
        GlCallRecorder recorder;
        prop->DrawDebug(-1);
        device->DrawPendingVertices();
        std::vector<uint32_t> colors;
        Points positions;
        for (const auto* draw : recorder.DrawArraysCalls()) {
            EXPECT_EQ(draw->args[0], GL_LINES) << c.styles;
            for (uint32_t color : Colors(*draw))
                colors.push_back(color);
            for (auto& p : GlCallRecorder::ClientFloats(*draw, 0))
                positions.push_back(p);
        }
        // Each outline is a box of 12 edges, 24 vertices, all in its style's colour.
        ASSERT_EQ(colors.size(), 24 * c.colors.size()) << c.styles;
        for (size_t i = 0; i < colors.size(); ++i)
            EXPECT_EQ(colors[i], c.colors[i / 24]) << c.styles << ": vertex " << i;
        // Both outlines are the unit box moved to x = 2, the model box
        // through the world matrix and the world box as it is.
        for (const auto& p : positions) {
            // The expected corners fit a box one unit wide centred on (2, 0).
            EXPECT_TRUE(p[0] == 1.5f || p[0] == 2.5f) << c.styles << ": x " << p[0];
            EXPECT_TRUE(p[1] == -0.5f || p[1] == 0.5f) << c.styles << ": y " << p[1];
        }
        // The pen width follows the model style once it is shown, and is only checked when some
        // outline was drawn.
        if (!c.colors.empty())
            EXPECT_EQ(device->penWidth, c.width) << c.styles;
    }
}
