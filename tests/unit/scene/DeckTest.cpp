// The deck base: index words and their flips, remapping, item and maximum
// bounds, bounds decks and the held members, on a deck that records what it
// is asked to draw.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gfx/DIVAShaderMgr.h"
#include "scene/DIVADeckRemapper.h"
#include "scene/Deck.h"
#include "support/EngineFixture.h"

namespace {

// Item i has boxes[i - 1]; other items the zero box.
class RecordingDeck : public Deck {
public:
    // One DrawItem call as received: the item and the scales after any flips.
    struct Call {
        uint32_t item;
        float xScale, yScale;
    };

    RecordingDeck() { DeclareTypeRecord<RecordingDeck, Deck>(this); }

    // Starts from the zero box, so the union always takes in the origin: a single box (0, 0)-(10,
    // 2) gives itself, but (5, 0)-(10, 2) would still give (0, 0)-(10, 2).
    AxisAlignedBox GetAllItemsBounds() override
    {
        AxisAlignedBox all{};
        for (const AxisAlignedBox& box : boxes) {
            all.min.x = std::min(all.min.x, box.min.x);
            all.min.y = std::min(all.min.y, box.min.y);
            all.max.x = std::max(all.max.x, box.max.x);
            all.max.y = std::max(all.max.y, box.max.y);
        }
        return all;
    }
    void DrawItem(uint32_t item, float, float, float, float xScale, float yScale, float) override
    {
        calls.push_back({item, xScale, yScale});
    }
    // item - 1 is unsigned, so item 0 wraps to the largest value and fails the size check like any
    // item past the table, giving the zero box.
    AxisAlignedBox ComputeItemBounds(uint32_t item) override
    {
        return item - 1 < boxes.size() ? boxes[item - 1] : AxisAlignedBox{};
    }

    std::vector<AxisAlignedBox> boxes;
    std::vector<Call> calls;
};

// Boxes lie in the z = 0 plane.
AxisAlignedBox Box(float x0, float y0, float x1, float y1) { return AxisAlignedBox{{x0, y0, 0}, {x1, y1, 0}}; }

// Exact comparisons on all six coordinates; what labels the case in failure output.
void ExpectBox(const AxisAlignedBox& box, const AxisAlignedBox& want, const char* what)
{
    EXPECT_EQ(box.min.x, want.min.x) << what;
    EXPECT_EQ(box.min.y, want.min.y) << what;
    EXPECT_EQ(box.min.z, want.min.z) << what;
    EXPECT_EQ(box.max.x, want.max.x) << what;
    EXPECT_EQ(box.max.y, want.max.y) << what;
    EXPECT_EQ(box.max.z, want.max.z) << what;
}

class DeckTest : public EngineTest {};

}  // namespace

TEST_F(DeckTest, IndexWordFlagsDecideWhatIsDrawnAndHow)
{
    StrongRef<RecordingDeck> deck(new RecordingDeck);
    // Bit 29 negates xScale, bit 30 negates yScale and bit 31 hides the word; the low bits give
    // the item, so 0x60000003 draws item 3 at (-2, -3). Rows that draw nothing leave item and
    // scales at defaults that are never read.
    struct Case {
        uint32_t word;
        bool drawn;
        uint32_t item = 0;
        float xScale = 0, yScale = 0;
    } cases[] = {
        {1, true, 1, 2, 3},
        {0x20000001, true, 1, -2, 3},
        {0x40000002, true, 2, 2, -3},
        {0x60000003, true, 3, -2, -3},
        {0x10000004, true, 4, 2, 3},   // bit 28 means nothing to decks
        {0x20000000, true, 0, -2, 3},  // flips alone reach the deck as item 0
        {0, false},
        {0x80000001, false},
        {0xE0000001, false},
    };
    for (const Case& c : cases) {
        deck->calls.clear();
        // Every case draws with xScale 2 and yScale 3, so the signs of the recorded scales show
        // which flips applied.
        deck->Draw(c.word, nullptr, 0, 0, 0, 2, 3);
        // ASSERT stops before calls[0] is read when the count is wrong.
        ASSERT_EQ(deck->calls.size(), c.drawn ? 1u : 0u) << std::hex << c.word;
        if (!c.drawn)
            continue;
        EXPECT_EQ(deck->calls[0].item, c.item) << std::hex << c.word;
        EXPECT_EQ(deck->calls[0].xScale, c.xScale) << std::hex << c.word;
        EXPECT_EQ(deck->calls[0].yScale, c.yScale) << std::hex << c.word;
    }
    // A flipped scale of 0 is -0.
    deck->calls.clear();
    deck->Draw(0x20000001, nullptr, 0, 0, 0, 0, 0);
    // EXPECT_EQ treats -0 as equal to 0, so only signbit shows the flip reached a zero scale.
    EXPECT_TRUE(std::signbit(deck->calls.at(0).xScale));
}

TEST_F(DeckTest, RemapperReplacesItemsTogglesFlipsAndAddsTheHiddenBit)
{
    StrongRef<DIVADeckRemapper> remapper(new DIVADeckRemapper);
    EXPECT_EQ(remapper->Remap(2), 2u) << "a table never reserved remaps nothing";
    ASSERT_TRUE(remapper->Reserve(4));
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(remapper->Entry(i), i + 1) << "identity entry " << i;
    // Item 2 now maps to item 3 with the x-flip bit set.
    remapper->SetRemap(2, 0x20000003);
    remapper->SetRemap(5, 7);  // beyond the table: nothing
    remapper->SetRemap(0, 7);  // index 0 wraps beyond the table
    struct Case {
        uint32_t word, remapped;
    } cases[] = {
        {2, 0x20000003},
        {0x20000002, 0x00000003},   // the flips cancel
        {0x40000002, 0x60000003},
        {0x80000002, 0xA0000003},   // hidden stays hidden
        {0x10000002, 0x20000003},   // bit 28 is dropped
        {3, 3},
        {5, 5},                     // outside the table: unchanged
        {0, 0},
        {0x20000000, 0x20000000},
    };
    // A word's flip bits toggle the entry's: 0x20000002 against entry 0x20000003 leaves no flip,
    // while 0x40000002 ends with both. Items outside 1 to 4, such as 0 and 5, pass through
    // unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(remapper->Remap(c.word), c.remapped) << std::hex << c.word;

    // A deck draws through the remapper; a hidden result draws nothing.
    StrongRef<RecordingDeck> deck(new RecordingDeck);
    // Item 2 becomes item 3 flipped, so the deck receives xScale -1; the next word's own flip
    // cancels the entry's, giving 1, and the hidden word records nothing.
    deck->Draw(2, remapper.Get(), 0, 0, 0, 1, 1);
    deck->Draw(0x20000002, remapper.Get(), 0, 0, 0, 1, 1);
    deck->Draw(0x80000002, remapper.Get(), 0, 0, 0, 1, 1);
    ASSERT_EQ(deck->calls.size(), 2u);
    EXPECT_EQ(deck->calls[0].item, 3u);
    EXPECT_EQ(deck->calls[0].xScale, -1.0f);
    EXPECT_EQ(deck->calls[1].item, 3u);
    EXPECT_EQ(deck->calls[1].xScale, 1.0f);

    // Entries below the base are left alone.
    remapper->SetBase(2);
    // At base 2, item 2 no longer follows the entry set earlier, while item 3 above the base still
    // does.
    EXPECT_EQ(remapper->Remap(2), 2u);
    remapper->SetRemap(3, 9);
    EXPECT_EQ(remapper->Remap(3), 9u);
}

TEST_F(DeckTest, RemapperEntriesAreFloatAttributesByTheirNumber)
{
    StrongRef<DIVADeckRemapper> remapper(new DIVADeckRemapper);
    ASSERT_TRUE(remapper->Reserve(3));
    remapper->SetBase(1);
    AttributeOp op;
    // Attribute ids are item numbers: with base 1 and three entries only 2 and 3 answer.
    EXPECT_FALSE(remapper->HandleAttrOp(1, op, ATTR_OP_CHECK)) << "below the base";
    EXPECT_FALSE(remapper->HandleAttrOp(4, op, ATTR_OP_CHECK)) << "past the table";
    EXPECT_FALSE(remapper->HandleAttrOp(0, op, ATTR_OP_CHECK));
    ASSERT_TRUE(remapper->HandleAttrOp(2, op, ATTR_OP_GET));
    EXPECT_EQ(op.accessFlags, ATTR_READ_WRITE);
    // Item 2's entry still holds its identity value and reads back as the float 2.
    EXPECT_EQ(op.GetFloat(0), 2.0f);
    // Links pass ids with their access bits.
    AttributeOp flagged;
    EXPECT_TRUE(remapper->HandleAttrOp(3 | ATTR_READ_WRITE, flagged, ATTR_OP_GET));
    EXPECT_EQ(flagged.GetFloat(0), 3.0f);

    // Stored values are truncated toward zero, keeping the low 32 bits; values
    // no 64-bit integer holds store 0.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        AttrOpCode code;
        float value;
        uint32_t stored;
    } cases[] = {
        {ATTR_OP_SET, 7.9f, 7},
        {ATTR_OP_SET, -1.0f, 0xFFFFFFFF},
        {ATTR_OP_SET, 4294967296.0f, 0},
        {ATTR_OP_SET, std::nanf(""), 0},
        {ATTR_OP_SET, inf, 0},
        {ATTR_OP_SET, -inf, 0},
        {ATTR_OP_SET, 1e30f, 0},
        {ATTR_OP_ADD, 2.5f, 4},  // 2 + 2.5
    };
    for (const Case& c : cases) {
        // Resetting item 2's entry makes the add case start from 2 whatever the previous case
        // stored.
        remapper->SetRemap(2, 2);
        AttributeOp set;
        set.SetFloat(c.value);
        ASSERT_TRUE(remapper->HandleAttrOp(2, set, c.code));
        // Entry(1) is the zero-based slot of item 2.
        EXPECT_EQ(remapper->Entry(1), c.stored) << c.value;
    }
}

TEST_F(DeckTest, ItemBoundsMirrorWithFlipsAndMaximumBoundsHoldEveryMirror)
{
    StrongRef<RecordingDeck> deck(new RecordingDeck);
    // An x flip negates and swaps the x range, a y flip the y range: item 2 with both flips goes
    // from (-3, -2)-(-1, 5) to (1, -5)-(3, 2).
    deck->boxes = {Box(0, 1, 10, 4), Box(-3, -2, -1, 5)};
    ExpectBox(deck->GetItemBounds(1, nullptr), Box(0, 1, 10, 4), "plain");
    ExpectBox(deck->GetItemBounds(0x20000001, nullptr), Box(-10, 1, 0, 4), "x flip");
    ExpectBox(deck->GetItemBounds(0x40000001, nullptr), Box(0, -4, 10, -1), "y flip");
    ExpectBox(deck->GetItemBounds(0x60000002, nullptr), Box(1, -5, 3, 2), "both flips");
    ExpectBox(deck->GetItemBounds(0x80000001, nullptr), Box(0, 1, 10, 4), "hidden words are measured");

    StrongRef<DIVADeckRemapper> remapper(new DIVADeckRemapper);
    remapper->Reserve(2);
    remapper->SetRemap(2, 0x20000001);
    // Item 2 remaps to item 1 with an x flip, so it measures as item 1 mirrored.
    ExpectBox(deck->GetItemBounds(2, remapper.Get()), Box(-10, 1, 0, 4), "remapped");

    deck->boxes = {Box(0, 0, 10, 2)};
    // Maximum bounds cover every mirror of the all-items box: (0, 0)-(10, 2) mirrored in x and y
    // spans (-10, -2)-(10, 2).
    ExpectBox(deck->GetMaxBounds(), Box(-10, -2, 10, 2), "maximum");
    deck->boxes = {Box(0, 0, 20, 2)};
    // Changing the boxes alone does not recompute; MarkBoundsDirty must come first.
    ExpectBox(deck->GetMaxBounds(), Box(-10, -2, 10, 2), "cached until marked");
    deck->MarkBoundsDirty();
    ExpectBox(deck->GetMaxBounds(), Box(-20, -2, 20, 2), "recomputed");
}

TEST_F(DeckTest, BoundsDeckMeasuresButTheDeckDrawsItsOwnItems)
{
    StrongRef<RecordingDeck> deck(new RecordingDeck);
    // A plain pointer, so after SetBoundsDeck the deck holds the only strong reference.
    auto* bounds = new RecordingDeck;
    deck->boxes = {Box(0, 0, 1, 1)};
    bounds->boxes = {Box(-5, -5, 5, 5)};
    deck->SetBoundsDeck(bounds);
    EXPECT_EQ(bounds->StrongCount(), 1u) << "held by the deck";
    // The bounds deck's box replaces the deck's own, and Inside tests against it: (4, -4) lies
    // within -5 to 5, (6, 0) does not.
    ExpectBox(deck->GetItemBounds(1, nullptr), Box(-5, -5, 5, 5), "from the bounds deck");
    EXPECT_TRUE(deck->Inside(1, nullptr, 4, -4));
    EXPECT_FALSE(deck->Inside(1, nullptr, 6, 0));
    // Drawing still reaches the deck's own DrawItem; the bounds deck records no call.
    deck->Draw(1, nullptr, 0, 0, 0, 1, 1);
    EXPECT_EQ(deck->calls.size(), 1u);
    EXPECT_TRUE(bounds->calls.empty());
    deck->SetBoundsDeck(nullptr);
    // Clearing the bounds deck returns measurement to the deck's own boxes.
    ExpectBox(deck->GetItemBounds(1, nullptr), Box(0, 0, 1, 1), "own again");
}

// The deck's shader, else the built-in program of its default id; a field
// the deck cannot fill keeps what the caller put there.
TEST_F(DeckTest, GfxDefaultsFillOnlyWhatTheDeckHas)
{
    StrongRef<RecordingDeck> deck(new RecordingDeck);
    StrongRef<DIVAShader> callerShader(new DIVAShader), deckShader(new DIVAShader);
    Deck::GfxDefaults defaults;
    defaults.shader = callerShader.Get();
    // With no shader of its own, the deck overwrites the caller's shader with the built-in program
    // of id 0 and leaves the texture null.
    deck->GetGfxDefaults(defaults);
    DIVAShader* builtin = Registry<DIVAShaderMgr>()->GetShader(0);
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(defaults.shader, builtin);
    EXPECT_EQ(defaults.texture, nullptr);

    defaults.shader = callerShader.Get();
    deck->defaultShaderId = 45;  // no such program
    // Id 45 has no program, so the caller's shader stays.
    deck->GetGfxDefaults(defaults);
    EXPECT_EQ(defaults.shader, callerShader.Get());

    deck->SetShader(deckShader.Get());
    // The deck takes a strong reference next to the test's own.
    EXPECT_EQ(deckShader->StrongCount(), 2u);
    deck->GetGfxDefaults(defaults);
    // The deck's own shader comes ahead of its default id.
    EXPECT_EQ(defaults.shader, deckShader.Get());
    deck.Reset();
    EXPECT_EQ(deckShader->StrongCount(), 1u) << "released with the deck";
}
