// Surface decks: the bounds of each list of segments as item bounds, lists
// and segments that were never set, and counts refused before allocating.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "scene/DIVASurfaceDeck2D.h"
#include "support/EngineFixture.h"

namespace {

// The deck is created from script as the global d, and the fixture holds a raw pointer to it,
// looked up by that name.
class DIVASurfaceDeck2DTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(Run("d = DIVASurfaceDeck2D.new()"), "");
        deck = GlobalObject<DIVASurfaceDeck2D>("d");
    }

    // want holds xMin, yMin, xMax, yMax. Both z values must be 0, so every item box is flat.
    void ExpectItem(uint32_t item, std::array<float, 4> want, const std::string& what)
    {
        const AxisAlignedBox box = deck->ComputeItemBounds(item);
        EXPECT_EQ((std::array<float, 6>{box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}),
                  (std::array<float, 6>{want[0], want[1], 0, want[2], want[3], 0}))
            << what;
    }

    DIVASurfaceDeck2D* deck = nullptr;
};

}  // namespace

TEST_F(DIVASurfaceDeck2DTest, ItemsMeasureAsTheirListsSegments)
{
    // setSurface takes list, segment, x0, y0, x1, y1. List 1 spans (1, 2) to (3, -4) and (-5, 0)
    // to (0, 6), which gives x from -5 to 3 and y from -4 to 6.
    ASSERT_EQ(Run("d:reserveSurfaceLists(2); d:reserveSurfaces(1, 2); d:reserveSurfaces(2, 1)\n"
                  "d:setSurface(1, 1, 1, 2, 3, -4); d:setSurface(1, 2, -5, 0, 0, 6)\n"
                  "d:setSurface(2, 1, 7, 8, 9, 10)"),
              "");
    ExpectItem(1, {-5, -4, 3, 6}, "item 1: list 1");
    ExpectItem(2, {7, 8, 9, 10}, "item 2: list 2");
    // Items outside the reserved lists, including item 0, measure as a zero box.
    ExpectItem(3, {0, 0, 0, 0}, "item 3: no list");
    ExpectItem(0, {0, 0, 0, 0}, "item 0: no list");
    // The union of both lists' boxes runs from (-5, -4) to (9, 10).
    const AxisAlignedBox all = deck->GetAllItemsBounds();
    EXPECT_EQ((std::array<float, 4>{all.min.x, all.min.y, all.max.x, all.max.y}),
              (std::array<float, 4>{-5, -4, 9, 10}));

    // Surface 1 restarts the bounds: what surface 2 added is lost.
    ASSERT_EQ(Run("d:setSurface(2, 1, 0, 0, 1, 1)"), "");
    ExpectItem(2, {0, 0, 1, 1}, "list 2 reset by surface 1");
    // Order matters: setting segment 1 restarts the list's bounds, so the earlier segment at 20
    // drops out.
    ASSERT_EQ(Run("d:setSurface(1, 2, 20, 20, 20, 20); d:setSurface(1, 1, 1, 1, 2, 2)"), "");
    ExpectItem(1, {1, 1, 2, 2}, "surface 2 set before surface 1 is forgotten");

    // Bad indices change nothing; a bad surface of a good list still marks the bounds.
    ASSERT_EQ(Run("d:setSurface(1, 3, 50, 50, 50, 50); d:setSurface(3, 1, 50, 50, 50, 50)\n"
                  "d:reserveSurfaces(3, 4); d:setSurface(0, 1, 50, 50, 50, 50)"),
              "");
    ExpectItem(1, {1, 1, 2, 2}, "after bad indices");
    // After the bad calls, script list 1, seen here as List(0), still holds exactly its 2
    // segments.
    EXPECT_EQ(deck->List(0).surfaces.Count(), 2u);
}

TEST_F(DIVASurfaceDeck2DTest, UnsetListsAndSegmentsAreZero)
{
    ASSERT_EQ(Run("d:reserveSurfaceLists(3); d:reserveSurfaces(2, 3)"), "");
    ExpectItem(1, {0, 0, 0, 0}, "a list without surfaces");
    ExpectItem(2, {0, 0, 0, 0}, "a list whose surfaces were never set");
    for (const SurfaceSegment& s : deck->List(1).surfaces)
        EXPECT_EQ((std::array<float, 4>{s.x0, s.y0, s.x1, s.y1}), (std::array<float, 4>{0, 0, 0, 0}));
    ASSERT_EQ(Run("d:setSurface(2, 2, 3, 3, 4, 4)"), "");
    // With segment 1 never set, the bounds start at the zero box, so adding (3, 3) to (4, 4) gives
    // (0, 0) to (4, 4).
    ExpectItem(2, {0, 0, 4, 4}, "surface 2 grows the zero start");
    // In this case the largest extent, 4, is reached in every direction, giving a box from -4 to
    // 4.
    const AxisAlignedBox all = deck->GetMaxBounds();
    EXPECT_EQ((std::array<float, 4>{all.min.x, all.min.y, all.max.x, all.max.y}),
              (std::array<float, 4>{-4, -4, 4, 4}));
}

TEST_F(DIVASurfaceDeck2DTest, CountsBeyond32BitsOfBytesAreRefused)
{
    // The rejected request of 2^30 segments also clears the 5 reserved just before, so the count
    // reads 0.
    ASSERT_EQ(Run("d:reserveSurfaceLists(2); d:reserveSurfaces(1, 5); d:reserveSurfaces(1, 2^30)"), "");
    EXPECT_EQ(deck->List(0).surfaces.Count(), 0u) << "16-byte segments: 2^30 of them pass 32 bits";
    // The refused list count drops the 2 lists reserved earlier as well.
    ASSERT_EQ(Run("d:reserveSurfaceLists(2^28)"), "");
    EXPECT_EQ(deck->ListCount(), 0u);
}
