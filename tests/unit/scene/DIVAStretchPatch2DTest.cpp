// Nine-patches drawn into the batch and read back: fixed spans keep their
// size when the prop scales up, everything shrinks alike when it scales
// down, the prop's rotation stays, flips and degenerate sizes, UV rects, and
// the messages of the span setters.

#include <gtest/gtest.h>

#include <cmath>

#include "scene/DIVAStretchPatch2D.h"
#include "support/SceneDrawTest.h"
#include "support/StdoutCapture.h"

namespace {

// Multiplying degrees by this gives radians for std::cos and std::sin; dividing an atan2 result by
// it turns radians back into degrees.
constexpr float kDegrees = 0.017453292f;

// Each test gets a fresh patch that is also published to scripts as the global n, so Run calls and
// direct C++ calls act on the same object.
class StretchPatchTest : public SceneDrawTest {
public:
    void SetUp() override
    {
        SceneDrawTest::SetUp();
        patch = StrongRef<DIVAStretchPatch2D>(new DIVAStretchPatch2D);
        SetGlobalObject("n", patch.Get());
    }

    // Rows and columns of (share, can stretch).
    void Spans(std::initializer_list<StretchSpan> rows, std::initializer_list<StretchSpan> columns)
    {
        // Setters index into the reserved arrays, so reserving comes first. An ASSERT failing here
        // returns only from this helper, not from the calling test. The indices here are
        // zero-based, whereas the script setters take 1-based indices.
        ASSERT_TRUE(patch->ReserveRows(uint32_t(rows.size())));
        ASSERT_TRUE(patch->ReserveColumns(uint32_t(columns.size())));
        uint32_t i = 0;
        for (const StretchSpan& row : rows)
            patch->SetRow(i++, row);
        i = 0;
        for (const StretchSpan& column : columns)
            patch->SetColumn(i++, column);
    }

    // The batch after drawing a word under a world matrix of rotation (z, in
    // degrees) and scale; the world matrix is checked to come back unchanged.
    std::vector<CapturedVertex> DrawUnder(float sx, float sy, float degrees = 0.0f, uint32_t word = 1)
    {
        // The world matrix is built by columns: m[0] and m[1] are the x axis scaled by sx, m[4]
        // and m[5] are the y axis scaled by sy, and m[12] moves x by 3. For example, 0 degrees
        // with sx 2 gives m[0] = 2 and m[1] = 0.
        const float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
        Matrix4x4 world;
        world.MakeIdentity();
        world.m[0] = c * sx;
        world.m[1] = s * sx;
        world.m[4] = -s * sy;
        world.m[5] = c * sy;
        world.m[12] = 3.0f;
        // Draw reads this stored matrix. The byte comparison after drawing means any change Draw
        // makes to it must be undone exactly.
        device->StoreVertexMatrix(MATRIX_WORLD, world);
        BeginFrame();
        patch->Draw(word, nullptr, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        EXPECT_TRUE(Matrix4x4::CompareBytes(device->vertexMatrices[MATRIX_WORLD], world)) << "world restored";
        // Each cell adds six vertices to the batch, so one cell gives 6 vertices, two give 12 and
        // three give 18.
        return Vertices();
    }

    StrongRef<DIVAStretchPatch2D> patch;
};

// A share is the fraction of the rect a span takes. Only spans with canStretch set absorb size
// gained beyond scale 1.
const StretchSpan kFixedQuarter{0.25f, false}, kStretchHalf{0.5f, true}, kStretchAll{1.0f, true};

}  // namespace

TEST_F(StretchPatchTest, FixedColumnsKeepTheirWidthWhenScaledUpAndShrinkWhenScaledDown)
{
    patch->SetRect(Rect2D{0.0f, 100.0f, 0.0f, 100.0f});
    Spans({kStretchAll}, {kFixedQuarter, kStretchHalf, kFixedQuarter});
    // At sx 2 the width is 200: the fixed columns keep 25 each, so the one stretchable column
    // takes the remaining 150. At sx 0.5 the width is 50, below the unscaled 100, so every share
    // is halved: 12.5, 25, 12.5.
    const struct {
        float sx;
        float widths[3];
    } rows[] = {
        {2.0f, {25.0f, 150.0f, 25.0f}},
        {0.5f, {12.5f, 25.0f, 12.5f}},
        {1.0f, {25.0f, 50.0f, 25.0f}},
    };
    for (const auto& row : rows) {
        const std::vector<CapturedVertex> v = DrawUnder(row.sx, 1.0f);
        ASSERT_EQ(v.size(), 18u) << row.sx;
        // x accumulates the widths, so each column's left corner must start where the previous
        // column ended, with no gaps or overlaps.
        float x = 3.0f;  // the world matrix's translation
        for (size_t q = 0; q < 3; ++q) {
            EXPECT_FLOAT_EQ(Corner(v, q, 3).x, x) << "x scale " << row.sx << ", column " << q;
            // Corner 1 minus corner 0 is a column's width; corner 0 minus corner 3 is its height,
            // so corner 0 lies above corner 3.
            EXPECT_FLOAT_EQ(Corner(v, q, 1).x - Corner(v, q, 0).x, row.widths[q])
                << "x scale " << row.sx << ", column " << q;
            EXPECT_FLOAT_EQ(Corner(v, q, 0).y - Corner(v, q, 3).y, 100.0f) << "the row at scale 1";
            x += row.widths[q];
        }
    }
    // Without stretchable columns every one keeps its width.
    Spans({kStretchAll}, {kFixedQuarter, {0.5f, false}, kFixedQuarter});
    const std::vector<CapturedVertex> v = DrawUnder(2.0f, 1.0f);
    ASSERT_EQ(v.size(), 18u);
    // With nothing able to stretch, the middle column stays at its unscaled 50 even though the
    // scaled width is 200.
    EXPECT_FLOAT_EQ(Corner(v, 1, 1).x - Corner(v, 1, 0).x, 50.0f);
}

TEST_F(StretchPatchTest, OneStretchableCellIsTheRectScaledByTheProp)
{
    // The Rect2D fields run xMin, xMax, yMin, yMax, as the expected corners below show.
    patch->SetRect(Rect2D{-10.0f, 30.0f, -20.0f, 40.0f});
    Spans({kStretchAll}, {kStretchAll});
    // A single stretchable cell is just the rect scaled and moved. For sx 2 and sy 3, corner 3
    // lands at (3 - 20, -60) and corner 1 at (3 + 60, 120).
    for (auto [sx, sy] : {std::pair{1.0f, 1.0f}, {2.0f, 3.0f}, {0.5f, 0.25f}, {3.0f, 0.5f}}) {
        const std::vector<CapturedVertex> v = DrawUnder(sx, sy);
        ASSERT_EQ(v.size(), 6u);
        EXPECT_FLOAT_EQ(Corner(v, 0, 3).x, 3.0f - 10.0f * sx) << sx;
        EXPECT_FLOAT_EQ(Corner(v, 0, 3).y, -20.0f * sy) << sy;
        EXPECT_FLOAT_EQ(Corner(v, 0, 1).x, 3.0f + 30.0f * sx) << sx;
        EXPECT_FLOAT_EQ(Corner(v, 0, 1).y, 40.0f * sy) << sy;
    }
}

TEST_F(StretchPatchTest, RowsRunUpTheTextureFromItsBottomAndUVRectsWrapByItem)
{
    patch->SetRect(Rect2D{0.0f, 1.0f, 0.0f, 1.0f});
    Spans({kStretchHalf, kStretchHalf}, {kStretchAll});
    std::vector<CapturedVertex> v = DrawUnder(1.0f, 1.0f);
    ASSERT_EQ(v.size(), 12u);
    const struct {
        size_t quad;
        int corner;
        float u, v;
    } corners[] = {{0, 3, 0.0f, 1.0f}, {0, 0, 0.0f, 0.5f}, {1, 3, 0.0f, 0.5f}, {1, 0, 0.0f, 0.0f}, {1, 1, 1.0f, 0.0f}};
    for (const auto& c : corners) {
        EXPECT_FLOAT_EQ(Corner(v, c.quad, c.corner).u, c.u) << "quad " << c.quad << " corner " << c.corner;
        EXPECT_FLOAT_EQ(Corner(v, c.quad, c.corner).v, c.v) << "quad " << c.quad << " corner " << c.corner;
    }
    EXPECT_LT(Corner(v, 0, 3).y, Corner(v, 1, 3).y) << "the first row is the lower one";

    ASSERT_TRUE(patch->ReserveUVRects(2));
    // Only the second rect is set. With two rects, items map 1 to rect 0, 2 to rect 1, 3 to rect 0
    // and 4 to rect 1, so words 2 and 4 both sample the set rect.
    patch->SetUVRect(1, Rect2D{0.0f, 0.5f, 0.25f, 0.75f});
    for (uint32_t word : {2u, 4u}) {
        v = DrawUnder(1.0f, 1.0f, 0.0f, word);
        ASSERT_EQ(v.size(), 12u);
        // The set rect's v ends replace the default 1 and 0: corner 3 of the first row gets yMin
        // 0.25, and the top of the second row gets yMax 0.75.
        EXPECT_FLOAT_EQ(Corner(v, 0, 3).v, 0.25f) << word;
        EXPECT_FLOAT_EQ(Corner(v, 1, 0).v, 0.75f) << word;
        EXPECT_FLOAT_EQ(Corner(v, 1, 1).u, 0.5f) << word;
    }
    v = DrawUnder(1.0f, 1.0f, 0.0f, 3);
    EXPECT_FLOAT_EQ(Corner(v, 0, 3).v, 1.0f) << "a reserved rect is the whole texture";
}

TEST_F(StretchPatchTest, FlipsDoNotMirrorAndRotationStaysWhileScaleGoes)
{
    patch->SetRect(Rect2D{0.0f, 100.0f, 0.0f, 100.0f});
    Spans({kStretchAll}, {kFixedQuarter, kStretchHalf, kFixedQuarter});
    const std::vector<CapturedVertex> plain = DrawUnder(2.0f, 1.0f);
    // The three flipped words must give exactly the same x and u as the plain draw. Only x and u
    // are compared.
    for (uint32_t word : {0x20000001u, 0x40000001u, 0x60000001u}) {
        const std::vector<CapturedVertex> flipped = DrawUnder(2.0f, 1.0f, 0.0f, word);
        ASSERT_EQ(flipped.size(), plain.size()) << word;
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(flipped[i].x, plain[i].x) << word << " vertex " << i;
            EXPECT_EQ(flipped[i].u, plain[i].u) << word << " vertex " << i;
        }
    }

    // Turned by 30 degrees with scale (2, 1): columns 25, 150, 25 long along
    // the turned x axis, the row 100 along the turned y axis.
    const std::vector<CapturedVertex> v = DrawUnder(2.0f, 1.0f, 30.0f);
    ASSERT_EQ(v.size(), 18u);
    const float lengths[3] = {25.0f, 150.0f, 25.0f};
    for (size_t q = 0; q < 3; ++q) {
        // Corner 2 minus corner 3 is a column's bottom edge. Its length must be the stretched
        // width while its direction keeps the 30-degree turn.
        const float dx = Corner(v, q, 2).x - Corner(v, q, 3).x, dy = Corner(v, q, 2).y - Corner(v, q, 3).y;
        EXPECT_NEAR(std::hypot(dx, dy), lengths[q], 1e-3) << "column " << q;
        EXPECT_NEAR(std::atan2(dy, dx) / kDegrees, 30.0f, 1e-3) << "column " << q;
        const float ux = Corner(v, q, 0).x - Corner(v, q, 3).x, uy = Corner(v, q, 0).y - Corner(v, q, 3).y;
        EXPECT_NEAR(std::hypot(ux, uy), 100.0f, 1e-3) << "column " << q;
        // At 30 + 90 = 120 degrees the left edge stays perpendicular to the bottom edge, so
        // removing the scale introduces no shear.
        EXPECT_NEAR(std::atan2(uy, ux) / kDegrees, 120.0f, 1e-3) << "column " << q;
    }
    // A tolerance is used because the translation passes through float cos and sin.
    EXPECT_NEAR(Corner(v, 0, 3).x, 3.0f, 1e-5) << "the position stays";
}

// Spans changed after a draw count in the next patch drawn, also one drawn
// without going through the deck's item draw.
TEST_F(StretchPatchTest, APatchDrawnDirectlySpreadsTheSpansAsTheyAreNow)
{
    patch->SetRect(Rect2D{0.0f, 100.0f, 0.0f, 100.0f});
    Spans({kStretchAll}, {kFixedQuarter, kStretchHalf, kFixedQuarter});
    ASSERT_EQ(DrawUnder(2.0f, 1.0f).size(), 18u);
    // Column 2 becomes stretchable only after one draw, so the draw below shows whether the spans
    // are spread again from their current values.
    patch->SetColumn(2, StretchSpan{0.25f, true});
    ResetMatrices();
    BeginFrame();
    device->SetCpuTransformStages(3);
    // DrawPatch takes the scale (2, 1) and the word as arguments instead of deriving the scale
    // from a world matrix. The matrices are reset and a new frame is started first, so the batch
    // holds only this draw.
    patch->DrawPatch(2.0f, 1.0f, 1);
    const std::vector<CapturedVertex> v = Vertices();
    ASSERT_EQ(v.size(), 18u);
    // 25 fixed; the 175 left over go to the stretchable 0.5 and 0.25.
    const float widths[3] = {25.0f, 175.0f * 2.0f / 3.0f, 175.0f / 3.0f};
    for (size_t q = 0; q < 3; ++q)
        EXPECT_FLOAT_EQ(Corner(v, q, 1).x - Corner(v, q, 0).x, widths[q]) << "column " << q;
    // With the matrices reset there is no translation: 25 + 116.67 + 58.33 ends exactly at 200.
    EXPECT_FLOAT_EQ(Corner(v, 2, 1).x, 200.0f) << "the columns fill the scaled rectangle";
}

TEST_F(StretchPatchTest, NoAreaDrawsNothing)
{
    // The four cases are a zero-width rect, a zero-height rect, a zero x scale and a zero y scale.
    // Each must emit no vertices at all, rather than degenerate quads.
    const struct {
        Rect2D rect;
        float sx, sy;
        std::vector<StretchSpan> columns;
    } rows[] = {
        {{5.0f, 5.0f, 0.0f, 10.0f}, 2.0f, 2.0f, {kStretchAll}},
        {{0.0f, 10.0f, 3.0f, 3.0f}, 0.5f, 2.0f, {kStretchAll}},
        {{0.0f, 10.0f, 0.0f, 10.0f}, 0.0f, 1.0f, {kStretchAll}},
        {{0.0f, 10.0f, 0.0f, 10.0f}, 1.0f, 0.0f, {kStretchAll}},
    };
    for (const auto& row : rows) {
        patch->SetRect(row.rect);
        // The spans are set again in every case, so each case starts from the same single
        // stretchable cell.
        Spans({kStretchAll}, {kStretchAll});
        EXPECT_EQ(DrawUnder(row.sx, row.sy).size(), 0u) << row.rect.xMax << " " << row.sx << " " << row.sy;
    }
    // A stretchable column of no share next to fixed ones takes no room, not NaN.
    patch->SetRect(Rect2D{0.0f, 10.0f, 0.0f, 10.0f});
    // At scale 2 the extra 10 units must go to stretchable spans whose shares sum to 0. Spreading
    // them by share would divide by zero unless the code handles that case.
    Spans({kStretchAll}, {{0.5f, false}, {0.0f, true}, {0.5f, false}});
    const std::vector<CapturedVertex> v = DrawUnder(2.0f, 1.0f);
    ASSERT_EQ(v.size(), 18u);
    for (const CapturedVertex& vertex : v)
        EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y));
    // The widths are compared exactly, so the zero-share column must have a width of exactly zero.
    EXPECT_EQ(Corner(v, 1, 1).x, Corner(v, 1, 0).x);
}

// A 3 x 3 sheet over thirds, drawn by a prop of scale 2: the corners keep
// their 2.67 pixels (scaled alike they would take 5.33), the middle
// stretches over the rest. The first row shows the sheet's last.
TEST_F(StretchPatchTest, APropShowsTheCornersUnstretched)
{
    // Red, green, blue; white, yellow, cyan; magenta, grey, dark red.
    SetGlobalObject("sheet", new PixelTexture(3, 3,
                                      {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFF00FFFF, 0xFFFFFF00,
                                       0xFFFF00FF, 0xFF808080, 0xFF000080}));
    // The ipairs loop passes i from 1 to 3, so this exercises the 1-based script indices. Only the
    // middle row and the middle column can stretch.
    ASSERT_EQ(Run("n:setTexture(sheet); n:setRect(-0.5, -0.5, 0.5, 0.5); n:reserveRows(3); n:reserveColumns(3)\n"
                  "for i, stretch in ipairs { false, true, false } do\n"
                  "  n:setRow(i, 1 / 3, stretch); n:setColumn(i, 1 / 3, stretch)\n"
                  "end\n"
                  "p = DIVAProp.new(); p:setDeck(n); p:setScl(2, 2); DIVARenderMgr.setRenderTable({ p })"),
              "");
    Frame();
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255}, yellow{255, 255, 0}, magenta{255, 0, 255},
        grey{128, 128, 128}, darkRed{128, 0, 0};
    // At row 8 the boundary of the fixed corner column falls between x 2 and 3, matching its 2.67
    // pixels. Scaled alike, the column would reach 5.33 and x 3 would still be white.
    ExpectPixels("scale 2", {{{1, 1}, magenta},
                             {{8, 1}, grey},
                             {{15, 1}, darkRed},
                             {{2, 8}, white},
                             {{3, 8}, yellow},
                             {{8, 8}, yellow},
                             {{12, 8}, yellow},
                             {{15, 15}, blue},
                             {{1, 15}, red}});
}

// The bad calls log a message instead of raising a script error, so Run still returns an empty
// string and the message is read from stdout.
TEST_F(StretchPatchTest, SettersLogBadIndicesAndReservesStartEmpty)
{
    ASSERT_EQ(Run("empty = DIVAStretchPatch2D.new(); n:reserveRows(3); n:reserveColumns(2); n:reserveUVRects(2)"), "");
    const struct {
        const char* call;
        const char* logged;
    } rows[] = {
        {"empty:setRow(1, 0.5, true)", "Nothing reserved"},
        {"empty:setColumn(1, 0.5, false)", "Nothing reserved"},
        {"empty:setUVRect(1, 0, 0, 1, 1)", "Nothing reserved"},
        {"n:setRow(4, 0.5, true)", "Index 4 is out of acceptable range [1, 3]"},
        {"n:setRow(0, 0.5, false)", "Index 0 is out of acceptable range [1, 3]"},
        {"n:setColumn(3, 0.5, false)", "Index 3 is out of acceptable range [1, 2]"},
        {"n:setUVRect(3, 0, 0, 1, 1)", "Index 3 is out of acceptable range [1, 2]"},
    };
    // A new capture for each call checks each message on its own, by substring.
    for (const auto& row : rows) {
        StdoutCapture capture;
        EXPECT_EQ(Run(row.call), "") << row.call;
        const std::string text = capture.Finish();
        EXPECT_NE(text.find(row.logged), std::string::npos) << row.call << ": " << text;
    }
    // Row(i) is zero-based here. Reserved rows start with share 0 and cannot stretch.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(patch->Row(i).share, 0.0f) << "reserved rows start empty";
        EXPECT_FALSE(patch->Row(i).canStretch);
    }
    StdoutCapture capture;
    // Valid calls print nothing. Script row 3 lands in Row(2) and script column 2 lands in
    // Column(1).
    ASSERT_EQ(Run("n:setRow(3, 0.75, true); n:setColumn(2, 0.5, false)"), "");
    EXPECT_EQ(capture.Finish(), "");
    EXPECT_EQ(patch->Row(2).share, 0.75f);
    EXPECT_TRUE(patch->Row(2).canStretch);
    EXPECT_EQ(patch->Column(1).share, 0.5f);

    // Counts whose bytes do not fit 32 bits are refused before allocating.
    ASSERT_EQ(Run("n:reserveRows(0x20000000); n:reserveColumns(0xFFFFFFFF); n:reserveUVRects(0x10000000)"), "");
    // A refused reserve leaves zero entries; it does not keep the earlier 3 rows, 2 columns and 2
    // UV rects.
    EXPECT_EQ(patch->RowCount(), 0u);
    EXPECT_EQ(patch->ColumnCount(), 0u);
    EXPECT_EQ(patch->UVRectCount(), 0u);
}
