// Bounds decks: the reserved boxes as stored, item-to-box mapping, all-items
// bounds, and decks that take their item bounds from one.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "scene/DIVABoundsDeck.h"
#include "scene/DIVAGfxQuadDeck2D.h"
#include "scene/DIVAProp.h"
#include "support/EngineFixture.h"

namespace {

using Box6 = std::array<float, 6>;

// Flattens a box into min x, y, z then max x, y, z for whole-box comparison.
Box6 Six(const AxisAlignedBox& b) { return {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z}; }

class DIVABoundsDeckTest : public EngineTest {
public:
    // Each test starts with an empty bounds deck held by the Lua global b, and deck points at its
    // native object.
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(Run("b = DIVABoundsDeck.new()"), "");
        deck = GlobalObject<DIVABoundsDeck>("b");
    }

    DIVABoundsDeck* deck = nullptr;
};

}  // namespace

TEST_F(DIVABoundsDeckTest, ReservedBoxesAreStoredAsWrittenAndItemsMapThroughTheIndices)
{
    // Without reserved boxes or indices every item yields the all-zero box.
    EXPECT_EQ(Six(deck->ComputeItemBounds(1)), (Box6{0, 0, 0, 0, 0, 0})) << "no tables";
    ASSERT_EQ(Run("b:reserveBounds(2)"), "");
    EXPECT_EQ(Six(deck->ComputeItemBounds(1)), (Box6{0, 0, 0, 0, 0, 0})) << "no indices";
    ASSERT_EQ(Run("b:reserveIndices(3)"), "");
    // With both tables reserved, an unset box reads back as these six values, compared field by
    // field as stored.
    EXPECT_EQ(Six(deck->ComputeItemBounds(1)), (Box6{-0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f}));

    // The six numbers come out as per-axis minimum and maximum: 5, 6, 7 with 1, 2, 3 give min 1,
    // 2, 3 and max 5, 6, 7.
    ASSERT_EQ(Run("b:setBounds(2, 5, 6, 7, 1, 2, 3)"), "");
    struct Case {
        uint32_t item;
        Box6 box;
    } cases[] = {
        {1, {-0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f}},
        {2, {1, 2, 3, 5, 6, 7}},
        {3, {-0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f}},  // entry 2 is box 2, which wraps to box 0
        {5, {1, 2, 3, 5, 6, 7}},                       // item 5 wraps to entry 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(Six(deck->ComputeItemBounds(c.item)), c.box) << "item " << c.item;

    // setIndex(1, 2) points entry 1 at box 2; entries 0 and 4 and box 3 lie outside the three
    // indices and two boxes, and the checks below show items 1 and 3 as the in-range calls left
    // them.
    ASSERT_EQ(Run("b:setIndex(1, 2); b:setIndex(3, 9); b:setIndex(4, 1); b:setIndex(0, 1); b:setBounds(3, 9, 9, 9, 9, 9, 9)"),
              "");
    EXPECT_EQ(Six(deck->ComputeItemBounds(1)), (Box6{1, 2, 3, 5, 6, 7})) << "entry 1 now box 2";
    EXPECT_EQ(Six(deck->ComputeItemBounds(3)), (Box6{-0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f})) << "box 9 wraps to box 0";
}

TEST_F(DIVABoundsDeckTest, AllItemsBoundsJoinEveryBox)
{
    // An empty deck joins to the all-zero box.
    EXPECT_EQ(Six(deck->GetAllItemsBounds()), (Box6{0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(Run("b:reserveBounds(2); b:setBounds(1, 0, 0, 0, 1, 1, 1); b:setBounds(2, 5, 5, 5, 6, 6, 6)"), "");
    // The join takes the smallest min and the largest max per axis: 0 to 1 and 5 to 6 give 0 to 6.
    EXPECT_EQ(Six(deck->GetAllItemsBounds()), (Box6{0, 0, 0, 6, 6, 6}));
    // Max bounds mirror the largest absolute extent per axis about the origin: 6 on each axis
    // gives -6 to 6.
    EXPECT_EQ(Six(deck->GetMaxBounds()), (Box6{-6, -6, -6, 6, 6, 6}));
    ASSERT_EQ(Run("b:setBounds(1, -8, 0, 0, 1, 1, 1)"), "");
    // With min x at -8 the x extent grows to 8 on both sides, while y and z stay at 6.
    EXPECT_EQ(Six(deck->GetMaxBounds()), (Box6{-8, -6, -6, 8, 6, 6})) << "setBounds marks the bounds";
}

TEST_F(DIVABoundsDeckTest, CountsBeyond32BitsOfBytesAreRefused)
{
    ASSERT_EQ(Run("b:reserveBounds(2); b:reserveIndices(2); b:reserveBounds(2^28); b:reserveIndices(2^30)"), "");
    // Both refused reservations leave the counts at 0, not at the 2 reserved just before.
    EXPECT_EQ(deck->BoxCount(), 0u);
    EXPECT_EQ(deck->IndexCount(), 0u);
}

TEST_F(DIVABoundsDeckTest, DecksNamingABoundsDeckMeasureWithItsBoxes)
{
    // q takes its item bounds from b's single box, and p measures q once forceUpdate runs.
    ASSERT_EQ(Run("b:reserveBounds(1); b:reserveIndices(1); b:setBounds(1, -1, -2, 0, 1, 2, 3)\n"
                  "q = DIVAGfxQuadDeck2D.new(); q:reserve(1); q:setBoundsDeck(b)\n"
                  "p = DIVAProp.new(); p:setDeck(q); p:forceUpdate()"),
              "");
    DIVAProp* prop = GlobalObject<DIVAProp>("p");
    EXPECT_EQ(GlobalObject<Deck>("q")->BoundsDeck(), deck);
    // The prop's world bounds equal box 1 of b.
    EXPECT_EQ(Six(prop->GetWorldBounds()), (Box6{-1, -2, 0, 1, 2, 3}));
    // A deck that is not a bounds deck clears the link rather than being stored.
    ASSERT_EQ(Run("q:setBoundsDeck(q); p:forceUpdate()"), "");
    EXPECT_EQ(GlobalObject<Deck>("q")->BoundsDeck(), nullptr) << "only a bounds deck is taken";
    // Without a bounds deck the prop measures the quad deck's own flat box, 0.5 to each side in x
    // and y.
    EXPECT_EQ(Six(prop->GetWorldBounds()), (Box6{-0.5f, -0.5f, 0, 0.5f, 0.5f, 0}));
}
