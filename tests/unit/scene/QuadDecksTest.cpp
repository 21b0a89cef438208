// The quad decks' data: quads, pairs and lists as scripts set them, the
// messages of bad indices, item and all-items bounds, hit tests, and the
// entries a smaller reserve leaves dangling.

#include <gtest/gtest.h>

#include <string>

#include "scene/DIVAGfxQuad2D.h"
#include "scene/DIVAGfxQuadDeck2D.h"
#include "scene/DIVAGfxQuadListDeck2D.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

// Adds nothing to EngineTest; the tests reach script objects through GlobalObject after Run has
// created them.
class QuadDecksTest : public EngineTest {};

// Compares exactly, with no tolerance, so expected values must be the very floats the code stores,
// and both z ends must be 0.
void ExpectBox(const AxisAlignedBox& box, float x0, float y0, float x1, float y1, const std::string& what)
{
    EXPECT_EQ(box.min.x, x0) << what;
    EXPECT_EQ(box.min.y, y0) << what;
    EXPECT_EQ(box.max.x, x1) << what;
    EXPECT_EQ(box.max.y, y1) << what;
    EXPECT_EQ(box.min.z, 0.0f) << what;
    EXPECT_EQ(box.max.z, 0.0f) << what;
}

// Reads the quad's corners as one flat run of floats starting at points[0][0], so it relies on the
// points lying contiguously; only as many values as want holds are checked, and a failure names
// the 0-based position (i has already moved on, hence i - 1).
void ExpectQuad(const Quad2D& quad, std::initializer_list<float> want, const std::string& what)
{
    const float* got = &quad.points[0][0];
    int i = 0;
    for (float v : want)
        EXPECT_EQ(got[i++], v) << what << " value " << i - 1;
}

}  // namespace

TEST_F(QuadDecksTest, SpriteStartsAsACentredUnitSquareAndRectsMapToCorners)
{
    ASSERT_EQ(Run("q = DIVAGfxQuad2D.new()"), "");
    auto* quad = GlobalObject<DIVAGfxQuad2D>("q");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->contentMask, 1u);
    // A single sprite ignores the item number: item 7 still gives the default quad's box.
    ExpectBox(quad->GetItemBounds(7, nullptr), -0.5f, -0.5f, 0.5f, 0.5f, "default item");
    ExpectQuad(quad->pair.uv, {0, 0, 1, 0, 1, 1, 0, 1}, "default UVs");
    ExpectBox(quad->GetMaxBounds(), -0.5f, -0.5f, 0.5f, 0.5f, "default maximum");

    ASSERT_EQ(Run("q:setRect(-10, -20, 10, 20); q:setUVRect(0, 0, 1, 1)"), "");
    // setRect(x0, y0, x1, y1) stores the corners in the order (x0, y1), (x1, y1), (x1, y0), (x0,
    // y0), here (-10, 20), (10, 20), (10, -20), (-10, -20).
    ExpectQuad(quad->pair.quad, {-10, 20, 10, 20, 10, -20, -10, -20}, "rect corners");
    // setUVRect uses the same corner order, so the first UV corner gets v1 = 1.
    ExpectQuad(quad->pair.uv, {0, 1, 1, 1, 1, 0, 0, 0}, "UV rect: v grows upwards");
    ExpectBox(quad->GetMaxBounds(), -10, -20, 10, 20, "setRect marks the bounds");

    ASSERT_EQ(Run("q:setRect(3, 4, 1, 2)"), "");  // stored unordered
    // With x0 = 3, y0 = 4, x1 = 1, y1 = 2 the same order gives (3, 2), (1, 2), (1, 4), (3, 4);
    // nothing is sorted.
    ExpectQuad(quad->pair.quad, {3, 2, 1, 2, 1, 4, 3, 4}, "unordered rect");
    ASSERT_EQ(Run("q:setQuad(0, 0, 4, 0, 4, -1, 0, 9); q:setUVQuad(1, 2, 3, 4, 5, 6, 7, 8)"), "");
    // The box spans the four corners as given: x from 0 to 4, y from -1 (third corner) to 9
    // (fourth).
    ExpectBox(quad->GetItemBounds(1, nullptr), 0, -1, 4, 9, "setQuad");
    ExpectQuad(quad->pair.uv, {1, 2, 3, 4, 5, 6, 7, 8}, "setUVQuad");
    EXPECT_EQ(Run("assert(DIVAGfxQuad2D.FILTER_POINT == 9728 and DIVAGfxQuad2D.FILTER_BILERP == 9729)"), "");
}

TEST_F(QuadDecksTest, TransformsMoveStoredCornersEachTimeAndOnlyCornersMarkBounds)
{
    // The deck holds two default pairs; the list has one quad and one UV quad, both set from the
    // rect (0, 0)-(1, 1); t moves by 5 along x.
    ASSERT_EQ(Run("q = DIVAGfxQuad2D.new(); d = DIVAGfxQuadDeck2D.new(); d:reserve(2)\n"
                  "l = DIVAGfxQuadListDeck2D.new(); l:reserveQuads(1); l:reserveUVQuads(1)\n"
                  "l:setRect(1, 0, 0, 1, 1); l:setUVRect(1, 0, 0, 1, 1)\n"
                  "t = DIVATransform.new(); t:setLoc(5, 0)"),
              "");
    auto* quad = GlobalObject<DIVAGfxQuad2D>("q");
    auto* deck = GlobalObject<DIVAGfxQuadDeck2D>("d");
    auto* list = GlobalObject<DIVAGfxQuadListDeck2D>("l");
    ExpectBox(quad->GetMaxBounds(), -0.5f, -0.5f, 0.5f, 0.5f, "before");
    ExpectBox(deck->GetMaxBounds(), -0.5f, -0.5f, 0.5f, 0.5f, "before");
    ASSERT_EQ(Run("q:transform(t); q:transform(t); d:transform(t); l:transform(t)"), "");
    // Two calls add 5 twice, so the centred unit square moves to x 9.5..10.5.
    ExpectBox(quad->GetItemBounds(1, nullptr), 9.5f, -0.5f, 10.5f, 0.5f, "applied twice");
    // The expected maximum is symmetric about the origin: it takes the largest |x| of the current
    // corners, 10.5, on both sides, not the union of the positions seen.
    ExpectBox(quad->GetMaxBounds(), -10.5f, -0.5f, 10.5f, 0.5f, "sprite marked");
    ExpectBox(deck->GetItemBounds(2, nullptr), 4.5f, -0.5f, 5.5f, 0.5f, "every pair");
    // Moved once, the deck's largest |x| is 5.5.
    ExpectBox(deck->GetMaxBounds(), -5.5f, -0.5f, 5.5f, 0.5f, "quad deck marked");
    // The list's rect corners (0, 1), (1, 1), (1, 0), (0, 0), each moved by 5 in x.
    ExpectQuad(list->QuadAt(0), {5, 1, 6, 1, 6, 0, 5, 0}, "list quads");

    ASSERT_EQ(Run("q:transformUV(t); d:transformUV(t); l:transformUV(t)"), "");
    // The default UVs (0, 0), (1, 0), (1, 1), (0, 1) shifted by 5 in u.
    ExpectQuad(quad->pair.uv, {5, 0, 6, 0, 6, 1, 5, 1}, "UVs");
    ExpectQuad(deck->Pair(1).uv, {5, 0, 6, 0, 6, 1, 5, 1}, "pair UVs");
    ASSERT_EQ(Run("t:setLoc(0, 0); t:setScl(2, 3); q:transformUV(t)"), "");
    // The scale acts on the already moved UVs, (5, 0) becoming (10, 0) and (6, 1) becoming (12,
    // 3), so each call builds on the last.
    ExpectQuad(quad->pair.uv, {10, 0, 12, 0, 12, 3, 10, 3}, "scaled UVs");
    // Changing the UVs leaves the cached corner bounds as they were.
    ExpectBox(quad->GetMaxBounds(), -10.5f, -0.5f, 10.5f, 0.5f, "UVs do not mark");

    // Something that is not a transform changes nothing.
    StdoutCapture capture;
    EXPECT_EQ(Run("q:transform(d)"), "");
    // The refusal is printed, not raised: Run still reports no script error.
    EXPECT_NE(capture.Finish(), "");
    ExpectBox(quad->GetItemBounds(1, nullptr), 9.5f, -0.5f, 10.5f, 0.5f, "wrong class");
}

TEST_F(QuadDecksTest, QuadDeckWrapsItemNumbersAndItsBoundsHoldTheOrigin)
{
    ASSERT_EQ(Run("d = DIVAGfxQuadDeck2D.new()"), "");
    auto* deck = GlobalObject<DIVAGfxQuadDeck2D>("d");
    // With no pairs both boxes are the zero box.
    ExpectBox(deck->ComputeItemBounds(1), 0, 0, 0, 0, "no pairs");
    ExpectBox(deck->GetAllItemsBounds(), 0, 0, 0, 0, "no pairs at all");

    ASSERT_EQ(Run("d:reserve(3); d:setRect(2, 10, 10, 20, 20)"), "");
    ASSERT_EQ(deck->PairCount(), 3u);
    ExpectQuad(deck->Pair(0).uv, {0, 0, 1, 0, 1, 1, 0, 1}, "reserved pairs are the default");
    // Item numbers wrap by the pair count: (5 - 1) % 3 = 1, the second pair, which setRect(2, ...)
    // changed.
    ExpectBox(deck->ComputeItemBounds(5), 10, 10, 20, 20, "item 5 is the second pair");
    // (3 - 1) % 3 = 2 picks the third pair, still the default square.
    ExpectBox(deck->ComputeItemBounds(3), -0.5f, -0.5f, 0.5f, 0.5f, "item 3");

    ASSERT_EQ(Run("d:reserve(1); d:setRect(1, 10, 10, 20, 20)"), "");
    // All-items bounds start from the zero box and grow by each pair, so the origin stays inside:
    // the one rect 10..20 yields 0..20.
    ExpectBox(deck->GetAllItemsBounds(), 0, 0, 20, 20, "the zero box grown");
    ASSERT_EQ(Run("d:setQuad(1, 1, 1, 2, 2, 3, 3, 4, 4); d:setUVQuad(1, 8, 7, 6, 5, 4, 3, 2, 1)"), "");
    ExpectQuad(deck->Pair(0).quad, {1, 1, 2, 2, 3, 3, 4, 4}, "setQuad");
    ExpectQuad(deck->Pair(0).uv, {8, 7, 6, 5, 4, 3, 2, 1}, "setUVQuad");
    ASSERT_EQ(Run("d:setUVRect(1, 0, 0, 0.5, 0.25)"), "");
    // Same corner order as setRect: (0, 0.25), (0.5, 0.25), (0.5, 0), (0, 0).
    ExpectQuad(deck->Pair(0).uv, {0, 0.25f, 0.5f, 0.25f, 0.5f, 0, 0, 0}, "setUVRect");

    // A new reserve does not mark the cached maximum bounds.
    ExpectBox(deck->GetMaxBounds(), -4, -4, 4, 4, "maximum");
    // The cached -4..4 comes from the one pair's corners (1, 1) to (4, 4), whose largest |x| and
    // |y| are both 4; the earlier 10..20 rect went with the smaller reserve, and growing back to
    // two pairs leaves the cache as it was.
    ASSERT_EQ(Run("d:reserve(2)"), "");
    ExpectBox(deck->GetMaxBounds(), -4, -4, 4, 4, "still the cached maximum");
}

TEST_F(QuadDecksTest, SettersLogBadIndicesAndChangeNothing)
{
    // d has three pairs and empty has none; the list has two pairs, two UV quads and four quads,
    // so each logged range shows which array a setter checks.
    ASSERT_EQ(Run("empty = DIVAGfxQuadDeck2D.new(); d = DIVAGfxQuadDeck2D.new(); d:reserve(3)\n"
                  "l = DIVAGfxQuadListDeck2D.new(); l:reservePairs(2); l:reserveUVQuads(2); l:reserveQuads(4)"),
              "");
    // Each call carries one bad index and names text its log must contain; ranges are 1-based, [1,
    // count], and setPair(pair, uvQuad, quad) checks the pair, then the UV quad, then the quad, so
    // setPair(1, 0, 9) reports 0, not 9.
    struct Case {
        const char* call;
        const char* logged;
    } cases[] = {
        {"d:setQuad(0, 9, 9, 9, 9, 9, 9, 9, 9)", "Index 0 is out of acceptable range [1, 3]"},
        {"d:setRect(4, 9, 9, 9, 9)", "Index 4 is out of acceptable range [1, 3]"},
        {"d:setUVQuad(-1, 9, 9, 9, 9, 9, 9, 9, 9)", "Index -1 is out of acceptable range [1, 3]"},
        {"d:setUVRect(0, 9, 9, 9, 9)", "Index 0 is out of acceptable range [1, 3]"},
        {"empty:setQuad(1, 9, 9, 9, 9, 9, 9, 9, 9)", "Nothing reserved"},
        {"empty:setRect(1, 9, 9, 9, 9)", "Nothing reserved"},
        {"l:setQuad(5, 9, 9, 9, 9, 9, 9, 9, 9)", "Index 5 is out of acceptable range [1, 4]"},
        {"l:setUVRect(3, 9, 9, 9, 9)", "Index 3 is out of acceptable range [1, 2]"},
        {"l:setPair(1, 1, 9)", "Index 9 is out of acceptable range [1, 4]"},
        {"l:setPair(3, 1, 1)", "Index 3 is out of acceptable range [1, 2]"},
        {"l:setPair(1, 0, 9)", "Index 0 is out of acceptable range [1, 2]"},
    };
    auto* deck = GlobalObject<DIVAGfxQuadDeck2D>("d");
    auto* list = GlobalObject<DIVAGfxQuadListDeck2D>("l");
    // Each case gets its own capture, so the one-message check below sees only that call's output.
    for (const Case& c : cases) {
        StdoutCapture capture;
        const std::string error = Run(c.call);
        const std::string text = capture.Finish();
        // A bad index is logged, never raised as a script error.
        EXPECT_EQ(error, "") << c.call;
        EXPECT_NE(text.find(c.logged), std::string::npos) << c.call << ": " << text;
        // setPair stops at its first failure: one message.
        EXPECT_EQ(text.find("Index", text.find("Index") + 1), std::string::npos) << c.call << ": " << text;
    }
    // After every failed call the three pairs still hold the default square's corners.
    for (uint32_t i = 0; i < 3; ++i)
        ExpectQuad(deck->Pair(i).quad, {-0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f}, "pair unchanged");
    // A reserved pair starts at zero, and no failed setPair wrote to it.
    EXPECT_EQ(list->PairAt(0).quad, 0u) << "pair 1 unchanged";
    for (uint32_t i = 0; i < 4; ++i)
        ExpectQuad(list->QuadAt(i), {0, 0, 0, 0, 0, 0, 0, 0}, "reserved quads start zeroed");

    // A good index logs nothing.
    StdoutCapture capture;
    // setPair(2, 2, 4) takes 1-based script indices and stores them 0-based: UV quad 1, quad 3.
    EXPECT_EQ(Run("d:setRect(3, 0, 0, 1, 1); l:setPair(2, 2, 4)"), "");
    EXPECT_EQ(capture.Finish(), "");
    EXPECT_EQ(list->PairAt(1).uvQuad, 1u);
    EXPECT_EQ(list->PairAt(1).quad, 3u);
}

TEST_F(QuadDecksTest, ListsWrapTheirPairsAndUnsetEntriesAreEmpty)
{
    // setList before reserveLists is dropped; quad i is the rect (10i, 0)-(10i + 1, 1), pair i
    // uses the single UV quad and quad i, and setList(1, 4, 3) makes list 1 start at pair 4 and
    // run for three pairs.
    ASSERT_EQ(Run("l = DIVAGfxQuadListDeck2D.new()\n"
                  "l:setList(1, 1, 1)\n"  // nothing reserved: ignored
                  "l:reserveLists(2); l:reservePairs(5); l:reserveQuads(5); l:reserveUVQuads(1)\n"
                  "for i = 1, 5 do l:setRect(i, 10 * i, 0, 10 * i + 1, 1); l:setPair(i, 1, i) end\n"
                  "l:setList(1, 4, 3)"),
              "");
    auto* list = GlobalObject<DIVAGfxQuadListDeck2D>("l");
    // Stored 0-based: script pair 4 is firstPair 3.
    EXPECT_EQ(list->List(0).firstPair, 3u);
    EXPECT_EQ(list->List(0).pairCount, 3u);
    // Pairs 3, 4 and 0 (0-based) hold quads 40, 50 and 10.
    ExpectBox(list->ComputeItemBounds(1), 10, 0, 51, 1, "pairs 3, 4 and 0");
    // (3 - 1) % 2 = 0, so item 3 is list 1 again.
    ExpectBox(list->ComputeItemBounds(3), 10, 0, 51, 1, "item 3 wraps to list 1");
    EXPECT_TRUE(list->Inside(1, nullptr, 10.5f, 0.5f));
    // With the high bits set the item still picks list 1; 50.5 lies in quad 50..51, held by pair 4
    // (0-based).
    EXPECT_TRUE(list->Inside(0x20000001, nullptr, 50.5f, 0.5f)) << "flags do not pick the list";
    // 20.5 falls in quad 20..21, which only pair 1 (0-based) names.
    EXPECT_FALSE(list->Inside(1, nullptr, 20.5f, 0.5f)) << "pair 1 is not in the list";

    // The second list was reserved but never set: zeroed, so empty.
    EXPECT_EQ(list->List(1).pairCount, 0u);
    ExpectBox(list->ComputeItemBounds(2), 0, 0, 0, 0, "unset list");
    EXPECT_FALSE(list->Inside(2, nullptr, 0, 0));
    // Built over every quad, 10..51 in x, and grown from the zero box, so x starts at 0.
    ExpectBox(list->GetAllItemsBounds(), 0, 0, 51, 1, "every quad, with the origin");

    // setList and SetPair wrap by their arrays' counts.
    ASSERT_EQ(Run("l:setList(4, 7, 2)"), "");
    // Script indices are 1-based and wrap: list (4 - 1) % 2 = 1, first pair (7 - 1) % 5 = 1.
    EXPECT_EQ(list->List(1).firstPair, 1u);
    // The C++ SetPair wraps 0-based indices: pair 6 % 5 = 1, UV quad 3 % 1 = 0, quad 7 % 5 = 2.
    list->SetPair(6, 3, 7);
    EXPECT_EQ(list->PairAt(1).uvQuad, 0u);
    EXPECT_EQ(list->PairAt(1).quad, 2u);

    // After a smaller reserve, pairs naming quads past the array are skipped.
    ASSERT_EQ(Run("l:reserveQuads(2); l:setRect(1, 0, 0, 1, 1); l:setRect(2, 5, 5, 6, 6)"), "");
    ExpectBox(list->ComputeItemBounds(1), 0, 0, 1, 1, "only pair 0 is left in list 1");
    EXPECT_TRUE(list->Inside(1, nullptr, 0.5f, 0.5f));
    // 40.5 was in quad 3, whose pair is now skipped.
    EXPECT_FALSE(list->Inside(1, nullptr, 40.5f, 0.5f));
    // Every pair names UV quad 0, which no longer exists.
    ASSERT_EQ(Run("l:reserveUVQuads(0)"), "");
    ExpectBox(list->ComputeItemBounds(1), 0, 0, 0, 0, "no UV quads: every pair skipped");
    EXPECT_FALSE(list->Inside(1, nullptr, 0.5f, 0.5f));
}
