/*
 * Checks DIVAPathFinder, which searches a DIVAGridPathGraph over a DIVAGrid. The fixture puts a
 * RecordingPathGraph between the finder and the graph, so every node the finder expands is logged
 * in `log` under the searching object. Tests call Init(start, target), then RunSearch(budget) in
 * slices: it returns true while work remains, and a budget of -1 sets no limit. They then inspect
 * the open states, the state count and the stored path. Neighbour order and move cost for each
 * grid shape, the distance estimates and the terrain costs are checked against worked numbers. The
 * remaining tests run a LiteralPathSearch, built from the finder after Init, beside it, and
 * require the same expansions, open list, state count and path, even when settings, graph or grid
 * change between slices.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene/DIVAGrid.h"
#include "scene/DIVAGridPathGraph.h"
#include "scene/DIVAPathFinder.h"
#include "scene/DIVAPathTerrainDeck.h"
#include "support/EngineFixture.h"
#include "support/LiteralPathSearch.h"
#include "support/PathMaps.h"

namespace {

using OpenEntry = std::pair<uint32_t, float>;

// A grid, its graph behind a recorder, and a finder on them.
class DIVAPathFinderTest : public EngineTest {
public:
    // Builds from the bottom up: the graph reads this grid, the recorder forwards to that graph
    // while logging expansions into `log`, and the finder searches through the recorder. As a
    // result, every expansion lands in the log under the finder's own key.
    void SetUp() override
    {
        EngineTest::SetUp();
        grid.Reset(new DIVAGrid);
        graph.Reset(new DIVAGridPathGraph);
        graph->SetGrid(grid.Get());
        recorder.Reset(new RecordingPathGraph(graph.Get(), log));
        finder.Reset(new DIVAPathFinder);
        finder->SetGraph(recorder.Get());
    }

    void TearDown() override
    {
        // Released in the reverse of SetUp, finder first, so no object is dropped while one built
        // on it still points at it.
        finder.Reset();
        recorder.Reset();
        graph.Reset();
        grid.Reset();
        EngineTest::TearDown();
    }

    // Row-major node number: on a 3-wide grid, cell (2, 1) is 2 + 1 * 3 = 5. It reads the grid's
    // current width, so call it only after the grid is sized.
    uint32_t Id(int32_t x, int32_t y) const { return uint32_t(x + y * grid->Width()); }

    // Copies the open states in the finder's own order, most recently pushed first, each with the
    // score it was pushed with.
    std::vector<OpenEntry> Open() const
    {
        std::vector<OpenEntry> open;
        for (const PathState& s : finder->OpenStates())
            open.emplace_back(s.nodeId, s.score);
        return open;
    }

    std::vector<uint32_t> Path() const
    {
        return std::vector<uint32_t>(finder->Path().begin(), finder->Path().end());
    }

    // Returns the finder's entry in the log by reference, so callers can clear it or compare its
    // size before and after a run.
    std::vector<uint32_t>& Expansions() { return log.Of(*finder.Get()); }

    // Declared before the references, so it is built before the recorder that writes to it and
    // destroyed after it.
    ExpansionLog log;
    StrongRef<DIVAGrid> grid;
    StrongRef<DIVAGridPathGraph> graph;
    StrongRef<RecordingPathGraph> recorder;
    StrongRef<DIVAPathFinder> finder;
};

// The size check is an ASSERT, so a short list returns here before the loop could index past the
// end of `got`. Scores compare within a few ULPs.
void ExpectOpen(const std::vector<OpenEntry>& got, const std::vector<OpenEntry>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << what << ", entry " << i;
        EXPECT_FLOAT_EQ(got[i].second, want[i].second) << what << ", entry " << i;
    }
}

// The move to a corner neighbour: sqrt(3 * 3 + 2 * 2).
const float kDiagonal32 = std::sqrt(13.0f);  // cells 3 x 2
// The cost the oblique shape gives its far neighbours, two columns and one row away, such as (1,
// 3) and (5, 5) from (3, 4) in the table below.
const float kLongDiagonal32 = std::sqrt(std::bit_cast<float>(0x3ECCCCCDu) * 9.0f + 4.0f);

}  // namespace

TEST_F(DIVAPathFinderTest, WorkedExampleTriesNeighboursInOrderAndFindsTheRow)
{
    // One slice expands only the start. With target (2, 0), the scores fit move cost plus the
    // distance left along the axes: (0, 1) scores 1 + 3 = 4 and (1, 0) scores 1 + 1 = 2.
    FillGrid(*grid.Get(), OpenField(3, 3, 1, 0));
    finder->Init(Id(0, 0), Id(2, 0));
    EXPECT_TRUE(finder->RunSearch(1));
    // Pushed at the head in the order tried: (1, 0), (0, 1), then the diagonal.
    ExpectOpen(Open(), {{Id(1, 1), std::sqrt(2.0f) + 2.0f}, {Id(0, 1), 4.0f}, {Id(1, 0), 2.0f}}, "after one step");
    EXPECT_FALSE(finder->RunSearch(-1));
    EXPECT_EQ(Path(), (std::vector<uint32_t>{0, 1, 2}));
    // Only nodes 0 and 1 are expanded: reaching node 2 from node 1 ends the search without
    // expanding it.
    EXPECT_EQ(Expansions(), (std::vector<uint32_t>{0, 1}));
}

TEST_F(DIVAPathFinderTest, NeighbourOrderAndCostsFollowTheShape)
{
    struct Case {
        const char* what;
        uint32_t shape;
        int32_t x, y;
        bool noDiagonals;
        std::vector<OpenEntry> tried;  // (node, move cost) in the order tried
    };
    const float d = kDiagonal32;
    const float l = kLongDiagonal32;
    const float s = 2.5f;  // sqrt(4^2 + 3^2) / 2
    // Node numbers on the 7-wide grid that each case sets up.
    auto id = [](int32_t x, int32_t y) { return uint32_t(x + 7 * y); };
    // In the rect case the order is left, right, y + 1, y - 1, then the four corners, with 3 and 2
    // as the x and y steps of a 3 x 2 cell. For diamond and hex, the neighbours shift with the
    // row's parity: from (3, 4) the diagonal ones sit in columns 2 and 3, from (3, 3) in columns 3
    // and 4. An unknown shape pushes nothing.
    const std::vector<Case> cases = {
        {"rect", DIVAGridSpace::RECT_SHAPE, 3, 4, false,
         {{id(2, 4), 3}, {id(4, 4), 3}, {id(3, 5), 2}, {id(3, 3), 2}, {id(2, 3), d}, {id(2, 5), d}, {id(4, 3), d},
          {id(4, 5), d}}},
        {"rect, no diagonals", DIVAGridSpace::RECT_SHAPE, 3, 4, true,
         {{id(2, 4), 3}, {id(4, 4), 3}, {id(3, 5), 2}, {id(3, 3), 2}}},
        {"oblique", DIVAGridSpace::OBLIQUE_SHAPE, 3, 4, false,
         {{id(2, 4), 3}, {id(4, 4), 3}, {id(2, 3), d}, {id(4, 5), d}, {id(3, 3), 2}, {id(3, 5), 2}, {id(1, 3), l},
          {id(5, 5), l}}},
        {"oblique, no diagonals", DIVAGridSpace::OBLIQUE_SHAPE, 3, 4, true,
         {{id(2, 4), 3}, {id(4, 4), 3}, {id(2, 3), d}, {id(4, 5), d}}},
        {"diamond, even row", DIVAGridSpace::DIAMOND_SHAPE, 3, 4, false,
         {{id(2, 3), s}, {id(3, 3), s}, {id(2, 5), s}, {id(3, 5), s}, {id(2, 4), 3}, {id(4, 4), 3}, {id(3, 2), 4},
          {id(3, 6), 4}}},
        {"diamond, odd row", DIVAGridSpace::DIAMOND_SHAPE, 3, 3, false,
         {{id(3, 2), s}, {id(4, 2), s}, {id(3, 4), s}, {id(4, 4), s}, {id(2, 3), 3}, {id(4, 3), 3}, {id(3, 1), 4},
          {id(3, 5), 4}}},
        {"diamond, no diagonals", DIVAGridSpace::DIAMOND_SHAPE, 3, 3, true,
         {{id(3, 2), s}, {id(4, 2), s}, {id(3, 4), s}, {id(4, 4), s}}},
        {"hex, even row", DIVAGridSpace::HEX_SHAPE, 3, 4, false,
         {{id(3, 2), 4}, {id(3, 6), 4}, {id(2, 3), s}, {id(3, 3), s}, {id(2, 5), s}, {id(3, 5), s}}},
        {"hex, odd row, no diagonals changes nothing", DIVAGridSpace::HEX_SHAPE, 3, 3, true,
         {{id(3, 1), 4}, {id(3, 5), 4}, {id(3, 2), s}, {id(4, 2), s}, {id(3, 4), s}, {id(4, 4), s}}},
        {"unknown shape", 5, 3, 3, false, {}},
    };
    for (const Case& c : cases) {
        grid->SetSize(7, 7, 3, 2, 0, 0, 3, 2);
        FillGrid(*grid.Get(), OpenField(7, 7, 1, 0));
        grid->SetShape(c.shape);
        // A zero second weight leaves each score equal to its move cost, so the table lists move
        // costs alone.
        finder->SetWeights(1.0f, 0.0f);
        finder->SetFlags(c.noDiagonals ? DIVAPathFinder::NO_DIAGONALS : 0);
        finder->Init(id(c.x, c.y), id(0, 0));
        finder->RunSearch(1);
        // The finder pushes each neighbour at the head of its open list, so the expected list is
        // the tried order reversed.
        std::vector<OpenEntry> tried(c.tried.rbegin(), c.tried.rend());
        ExpectOpen(Open(), tried, c.what);
    }
}

TEST_F(DIVAPathFinderTest, HeuristicsEstimateTheRestOfTheWay)
{
    grid->SetSize(8, 8, 3, 2, 5, 5, 3, 2);
    GridPathParams p;
    p.xCost = 3;
    p.yCost = 2;
    p.diagonalCost = kDiagonal32;
    struct Case {
        const char* what;
        uint32_t shape;
        uint32_t heuristic;
        GridCell from, to;
        float want;
    };
    // From (1, 1) to (4, 3), 3 columns and 2 rows apart: Manhattan is 3 * 3 + 2 * 2 = 13. The
    // diagonal form takes two corner moves and one x move, 3 + 2 * sqrt(13). Euclidean spans 9 by
    // 4, sqrt(97). From (1, 1) to (2, 5) the diagonal form takes one corner and three y moves of
    // 2. On the diamond, centres in rows 1 and 2 lie 1.5 apart in x and 2 in y.
    const Case cases[] = {
        {"manhattan", DIVAGridSpace::RECT_SHAPE, 0, {1, 1}, {4, 3}, 3 * 3 + 2 * 2},
        {"diagonal, wider", DIVAGridSpace::RECT_SHAPE, 1, {4, 3}, {1, 1}, 1 * 3 + 2 * kDiagonal32},
        {"diagonal, taller", DIVAGridSpace::RECT_SHAPE, 1, {1, 1}, {2, 5}, 3 * 2 + 1 * kDiagonal32},
        {"euclidean between centres", DIVAGridSpace::RECT_SHAPE, 2, {1, 1}, {4, 3}, std::sqrt(97.0f)},
        {"euclidean with the odd row shift", DIVAGridSpace::DIAMOND_SHAPE, 2, {1, 1}, {1, 2}, std::sqrt(2.25f + 4.0f)},
        {"unknown", DIVAGridSpace::RECT_SHAPE, 3, {1, 1}, {4, 3}, 0},
    };
    for (const Case& c : cases) {
        grid->SetShape(c.shape);
        p.heuristic = c.heuristic;
        EXPECT_FLOAT_EQ(graph->EstimateToTarget(p, c.from, c.to), c.want) << c.what;
    }
}

TEST_F(DIVAPathFinderTest, TerrainCostUsesWeightedComponentsOfKnownTerrains)
{
    // Three terrains with three components each. Reserve reports success as a bool.
    StrongRef<DIVAPathTerrainDeck> deck(new DIVAPathTerrainDeck);
    ASSERT_TRUE(deck->Reserve(3, 3));
    const float t1[] = {1, 10, 100};
    const float t2[] = {3, 20, 1000};
    deck->SetVector(1, t1, 3);
    deck->SetVector(2, t2, 3);
    // Without a deck there is nothing to compare, and the cost is 0.
    EXPECT_FLOAT_EQ(finder->TerrainCost(2, 1, 2), 0.0f) << "no deck";
    finder->SetTerrainDeck(deck.Get());
    // Only two weight pairs, for components 0 and 1, and they read zero until set.
    finder->ReserveTerrainWeights(2);
    EXPECT_FLOAT_EQ(finder->TerrainCost(2, 1, 2), 0.0f) << "reserved weights start at zero";

    // For each weighted component, the expected values add the change times the first weight and
    // the mean of the two values times the second, all times the first argument. Uphill from 1 to
    // 2: component 0 gives 2 * 1 = 2 and component 1 gives 15 * 0.5 = 7.5, so (2 + 7.5) * 2 = 19.
    finder->SetTerrainWeight(0, {1.0f, 0.0f});
    finder->SetTerrainWeight(1, {0.0f, 0.5f});
    finder->SetTerrainWeight(2, {100.0f, 100.0f});  // beyond the weights: ignored
    struct Case {
        const char* what;
        uint32_t from, to;
        float want;
    };
    // Downhill flips only the change terms: (-2 + 7.5) * 2 = 11. The words 0x20000001 and
    // 0x40000002 cost what 1 and 2 do, 19. Tile 0, the word 0x80000002, 0x10000000 (terrain number
    // 0) and terrains past the deck's three all cost 0.
    const Case cases[] = {
        // Component 2 has no weight, so the vector's third number is unused.
        {"uphill", 1, 2, (2 * 1 + 4 * 0.5f * 0) * 2 + (10 * 0 + 30 * 0.5f * 0.5f) * 2},
        {"downhill is cheaper", 2, 1, (-2 * 1 + 4 * 0.5f * 0) * 2 + (-10 * 0 + 30 * 0.5f * 0.5f) * 2},
        {"flag bits are not the terrain", 0x20000001, 0x40000002, 19.0f},
        {"from an empty tile", 0, 2, 0},
        {"to a hidden tile", 1, 0x80000002, 0},
        {"terrain number 0", 0x10000000, 2, 0},
        {"terrain beyond the deck", 4, 2, 0},
        {"to a terrain beyond the deck", 1, 0x0FFFFFFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(finder->TerrainCost(2, c.from, c.to), c.want) << c.what;

    // With the mean term weighted out, only the change remains: from 2 to 1 that is (-2 * 1) * 2 =
    // -4.
    finder->SetTerrainWeight(1, {0.0f, 0.0f});
    EXPECT_LT(finder->TerrainCost(2, 2, 1), 0.0f) << "a change of terrain can lower the cost";
}

TEST_F(DIVAPathFinderTest, UnwalkableTargetsAreNeverPushed)
{
    // '.' is tile 0 at (2, 2), and column 3 holds terrain 2 in rows 0 and 1.
    const TileMap map = MapFromRows({"1112", "1112", "11.1"});
    StrongRef<DIVAPathTerrainDeck> deck(new DIVAPathTerrainDeck);
    deck->Reserve(2, 0);
    deck->SetMask(2, 0x0F0);
    struct Case {
        const char* what;
        GridCell target;
        uint32_t mask;
    };
    // The first target is tile 0. The second is terrain 2 with its mask set to 0.
    for (const Case& c : {Case{"tile 0", {2, 2}, 0xFFF}, Case{"mask ANDs to 0", {3, 0}, 0}}) {
        FillGrid(*grid.Get(), map);
        deck->SetMask(2, c.mask);
        finder->SetTerrainDeck(deck.Get());
        finder->Init(Id(0, 0), Id(c.target.x, c.target.y));
        EXPECT_FALSE(finder->RunSearch(-1)) << c.what;
        EXPECT_TRUE(Path().empty()) << c.what;
        // The reference replays the search with the finder's settings. Its log entry is cleared
        // first because a reference from an earlier pass of the loop may have had the same address
        // and left nodes under that key.
        LiteralPathSearch reference(*finder.Get());
        reference.Init();
        log.Of(reference).clear();
        reference.RunSearch(-1);
        // The reference logs every node it expands, and none is the target.
        for (uint32_t node : log.Of(reference))
            EXPECT_NE(node, Id(c.target.x, c.target.y)) << c.what;
    }
}

TEST_F(DIVAPathFinderTest, SearchEndsAndKeepsOrFreesItsStates)
{
    // A finder that was never given a start searches from node 0 to node 0.
    FillGrid(*grid.Get(), OpenField(4, 4, 1, 0));
    // Start equals target, so the path is the single node 0 and the first call already reports the
    // end.
    EXPECT_FALSE(finder->RunSearch(-1));
    EXPECT_EQ(Path(), std::vector<uint32_t>{0});

    // Success frees every state; the finder stays ended until Init.
    finder->Init(Id(0, 0), Id(3, 3));
    EXPECT_FALSE(finder->RunSearch(-1));
    const std::vector<uint32_t> found = Path();
    EXPECT_EQ(found.back(), Id(3, 3));
    EXPECT_EQ(finder->StateCount(), 0u);
    // Running again neither restarts the search nor changes the stored path.
    EXPECT_FALSE(finder->RunSearch(-1));
    EXPECT_EQ(Path(), found);

    // Failure keeps the path it held (none after Init) and the closed states.
    finder->Init(Id(0, 0), 99);
    const size_t before = Expansions().size();
    EXPECT_FALSE(finder->RunSearch(-1));
    EXPECT_EQ(Expansions().size() - before, 16u) << "every cell is expanded once";
    EXPECT_TRUE(Path().empty());
    // One closed state per cell is kept after failure, until the next Init.
    EXPECT_EQ(finder->StateCount(), 16u);
    EXPECT_FALSE(finder->RunSearch(-1));
    // Init drops the kept states. With start equal to target, one slice of budget 1 ends at once.
    finder->Init(Id(0, 0), Id(0, 0));
    EXPECT_EQ(finder->StateCount(), 0u);
    EXPECT_FALSE(finder->RunSearch(1));
    EXPECT_EQ(Path(), std::vector<uint32_t>{0});

    // Without a graph only the start state is taken.
    finder->SetGraph(nullptr);
    finder->Init(Id(0, 0), Id(1, 0));
    EXPECT_FALSE(finder->RunSearch(-1));
    // The start state is made even when there is no graph to expand it.
    EXPECT_EQ(finder->StateCount(), 1u);
}

TEST_F(DIVAPathFinderTest, SlicesContinueTheSameSearch)
{
    // A 200 x 200 field is large enough that 5 expansions cannot finish it.
    FillGrid(*grid.Get(), OpenField(200, 200, 7, 20));
    finder->Init(Id(0, 0), Id(199, 199));
    // Built after Init, so it takes the same start and target. It runs unsliced, and the finder
    // must match it.
    LiteralPathSearch reference(*finder.Get());
    reference.Init();
    // Each slice of 5 expands exactly 5 nodes and reports the search still going. The log counts
    // across slices.
    EXPECT_TRUE(finder->RunSearch(5));
    EXPECT_EQ(Expansions().size(), 5u);
    EXPECT_TRUE(finder->RunSearch(5));
    EXPECT_EQ(Expansions().size(), 10u);
    EXPECT_FALSE(finder->RunSearch(-1));
    EXPECT_FALSE(reference.RunSearch(-1));
    EXPECT_EQ(Expansions(), log.Of(reference));
    EXPECT_EQ(Path(), reference.Path());
    EXPECT_EQ(Path().back(), Id(199, 199));
}

TEST_F(DIVAPathFinderTest, MendedTerrainDeckAndGridEdges)
{
    // Terrains the deck lacks are impassable, and a start on one adds no cost.
    FillGrid(*grid.Get(), MapFromRows({"921", "111"}));
    StrongRef<DIVAPathTerrainDeck> deck(new DIVAPathTerrainDeck);
    // Two terrains of one component each. Terrain 9 in the corner is past the deck, terrain 2's
    // component is 100, and terrain 1's is left unset.
    deck->Reserve(2, 1);
    const float heavy = 100;
    deck->SetVector(2, &heavy, 1);
    finder->SetTerrainDeck(deck.Get());
    finder->ReserveTerrainWeights(1);
    // Weight 1 on the change, none on the mean, no estimate and no corners, so each open score is
    // move cost plus terrain change.
    finder->SetTerrainWeight(0, {1.0f, 0.0f});
    finder->SetWeights(1.0f, 0.0f);
    finder->SetFlags(DIVAPathFinder::NO_DIAGONALS);
    // From (0, 0) on terrain 9, the neighbour (1, 0) is terrain 2, yet it scores a plain 1.
    finder->Init(Id(0, 0), Id(2, 0));
    finder->RunSearch(1);
    ExpectOpen(Open(), {{Id(0, 1), 1.0f}, {Id(1, 0), 1.0f}}, "start on a terrain the deck lacks");
    // From (0, 1), right is (1, 1) and up is (0, 0) on terrain 9, which is not pushed.
    finder->Init(Id(0, 1), Id(2, 0));
    finder->RunSearch(1);
    ExpectOpen(Open(), {{Id(1, 1), 1.0f}}, "terrain 9 is not entered");
    // From (1, 1), going up onto terrain 2 adds 100 times weight 1 times move cost 1, giving 101.
    finder->Init(Id(1, 1), Id(2, 0));
    finder->RunSearch(1);
    ExpectOpen(Open(), {{Id(1, 0), 1.0f + 100.0f}, {Id(2, 1), 1.0f}, {Id(0, 1), 1.0f}}, "terrain 2 costs");

    // Counts whose bytes do not fit 32 bits are refused before allocating.
    EXPECT_FALSE(deck->Reserve(65536, 65536));
    EXPECT_EQ(deck->TerrainCount(), 0u);
    EXPECT_EQ(deck->VectorSize(), 0u);
    EXPECT_FALSE(deck->Reserve(0x40000000, 0));
    // A refused weight reservation leaves no weights at all.
    finder->ReserveTerrainWeights(0x20000000);
    EXPECT_EQ(finder->TerrainWeightCount(), 0u);

    // A grid without cells expands nothing.
    grid->SetSize(0, 5, 1, 1, 0, 0, 1, 1);
    finder->Init(3, 4);
    EXPECT_FALSE(finder->RunSearch(-1));
    EXPECT_EQ(finder->StateCount(), 1u);
}

// Many generated searches, with settings, graph and grid changed between
// slices, expand exactly what the literal lists expand and store the same path.
TEST_F(DIVAPathFinderTest, SearchesMatchTheLiteralLists)
{
    StrongRef<DIVAPathTerrainDeck> deck(new DIVAPathTerrainDeck);
    // A second grid and graph, logged into the same log, onto which the finder is switched between
    // slices.
    StrongRef<DIVAGrid> otherGrid(new DIVAGrid);
    StrongRef<DIVAGridPathGraph> otherGraph(new DIVAGridPathGraph);
    otherGraph->SetGrid(otherGrid.Get());
    StrongRef<RecordingPathGraph> otherRecorder(new RecordingPathGraph(otherGraph.Get(), log));
    const uint32_t shapes[] = {DIVAGridSpace::RECT_SHAPE, DIVAGridSpace::OBLIQUE_SHAPE, DIVAGridSpace::DIAMOND_SHAPE,
                               DIVAGridSpace::HEX_SHAPE};
    // Infinite and NaN weights make infinite and NaN scores, which never
    // compare lower than another.
    const float weights[] = {1.0f, 0.5f, 2.0f, 0.0f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    uint32_t searches = 0;
    uint32_t ended = 0;
    for (uint32_t seed = 1; seed <= 500; ++seed) {
        // Each seed fixes the whole run, so a failing seed replays the same search.
        MapRandom random(seed * 7919);
        const int32_t w = 2 + int32_t(random.Below(30));
        const int32_t h = 2 + int32_t(random.Below(30));
        TileMap map;
        // Seeds of 0 mod 4 get a maze, 1 mod 4 get terrain patches, and the rest get an open
        // field.
        switch (seed % 4) {
        case 0:
            map = Maze(w, h, seed);
            break;
        case 1:
            map = TerrainPatches(w, h, seed, 3);
            break;
        default:
            map = OpenField(w, h, seed, random.Below(40));
            break;
        }
        // Cells of 1 or 3 by 1 or 2 vary the move costs and the estimates.
        grid->SetSize(w, h, random.Below(2) ? 1.0f : 3.0f, random.Below(2) ? 1.0f : 2.0f, 0, 0, 1, 1);
        FillGrid(*grid.Get(), map);
        grid->SetShape(shapes[random.Below(4)]);
        // The other grid is one column wider, so the same node number names a different cell
        // there.
        FillGrid(*otherGrid.Get(), OpenField(w + 1, h, seed, 10));
        finder->SetGraph(recorder.Get());
        finder->SetHeuristic(random.Below(4));
        finder->SetFlags(random.Below(2));
        // Seeds of 2 mod 4 make scores dense with ties: no estimate at all.
        finder->SetWeights(weights[random.Below(4)], seed % 4 == 2 ? 0.0f : weights[random.Below(3)]);
        finder->SetTerrainDeck(nullptr);
        // Every seed of 1 mod 4, and one in four of the others, gets a deck. The rest search
        // without terrain costs.
        if (seed % 4 == 1 || random.Below(4) == 0) {
            deck->Reserve(3, random.Below(4));
            for (uint32_t t = 1; t <= 3; ++t) {
                // Component values run 0..4, -2..2 and 0..2, and one terrain in five gets mask 0.
                const float v[] = {float(random.Below(5)), float(random.Below(5)) - 2, float(random.Below(3))};
                deck->SetVector(t, v, 3);
                deck->SetMask(t, random.Below(5) == 0 ? 0 : 0xFFFFFFFF);
            }
            finder->SetTerrainDeck(deck.Get());
            // Zero to three weights are reserved, yet three are set, so sets past the reservation
            // are dropped as in the terrain-cost test.
            finder->ReserveTerrainWeights(random.Below(4));
            for (uint32_t k = 0; k < 3; ++k)
                finder->SetTerrainWeight(k, {float(random.Below(3)) - 1, float(random.Below(3)) * 0.5f});
        }
        const uint32_t cells = uint32_t(w * h);
        // One node in twelve lies past the grid, one in twelve near the top of the 32-bit range,
        // and the rest lie inside.
        auto node = [&]() {
            switch (random.Below(12)) {
            case 0:
                return cells + random.Below(3 * cells);  // beyond the grid
            case 1:
                return 0xFFFFFFFFu - random.Below(4);
            default:
                return random.Below(cells);
            }
        };
        const uint32_t start = node();
        // One search in eight starts on its target.
        const uint32_t target = random.Below(8) == 0 ? start : node();
        finder->Init(start, target);
        // Made after Init, so it takes the same settings, and it must track the finder through
        // every slice.
        LiteralPathSearch reference(*finder.Get());
        reference.Init();
        // Clears earlier seeds' expansions, so each comparison covers this search only.
        Expansions().clear();
        const std::string what = "seed " + std::to_string(seed);
        ++searches;

        for (int slice = 0; slice < 400; ++slice) {
            // Budgets run 0..11, or -1 (no limit) one time in five, so a budget of 0 is tried as
            // well.
            const int32_t budget = random.Below(5) == 0 ? -1 : int32_t(random.Below(12));
            const bool going = finder->RunSearch(budget);
            // ASSERT stops at the first divergence, so a failure names one seed and slice rather
            // than a cascade.
            ASSERT_EQ(reference.RunSearch(budget), going) << what << ", slice " << slice;
            ASSERT_EQ(Expansions(), log.Of(reference)) << what << ", slice " << slice;
            ASSERT_EQ(finder->StateCount(), reference.StateCount()) << what << ", slice " << slice;
            std::vector<OpenEntry> open = Open();
            ASSERT_EQ(open.size(), reference.OpenList().size()) << what;
            for (size_t i = 0; i < open.size(); ++i) {
                ASSERT_EQ(open[i].first, reference.OpenList()[i].first) << what << ", open entry " << i;
                // Scores compare bit for bit, so NaN scores can match and any rounding difference
                // fails.
                ASSERT_EQ(std::bit_cast<uint32_t>(open[i].second), std::bit_cast<uint32_t>(reference.OpenList()[i].second))
                    << what << ", open entry " << i;
            }
            if (!going) {
                ASSERT_EQ(Path(), reference.Path()) << what;
                // Counts searches that ended with a path.
                ended += Path().empty() ? 0 : 1;
                break;
            }
            // Changes between slices apply to the expansions that follow.
            switch (random.Below(8)) {
            case 0:
                // Toggles only the no-diagonals bit, leaving any other flag as drawn.
                finder->SetFlags(finder->Flags() ^ DIVAPathFinder::NO_DIAGONALS);
                break;
            case 1:
                finder->SetWeights(weights[random.Below(6)], weights[random.Below(6)]);
                break;
            case 2:
                finder->SetHeuristic(random.Below(4));
                break;
            case 3:
                // Retiles one cell to tile 0, 1 or 2, so a cell already reached may become empty.
                grid->SetTile({int32_t(random.Below(uint32_t(w))), int32_t(random.Below(uint32_t(h)))},
                              random.Below(3));
                break;
            case 4:
                // Swaps between the two recorders. Both write to `log`, so expansions stay
                // comparable.
                finder->SetGraph(finder->Graph() == recorder.Get() ? otherRecorder.Get() : recorder.Get());
                break;
            case 5:
                finder->SetTerrainDeck(finder->TerrainDeck() ? nullptr : deck.Get());
                break;
            case 6:
                grid->SetShape(shapes[random.Below(4)]);
                break;
            default:
                break;
            }
        }
        // The log keys entries by the search's address. Erasing this one stops the next seed's
        // reference, possibly at the same address, from inheriting these nodes.
        log.bySearch.erase(&reference);
    }
    EXPECT_EQ(searches, 500u);
    // More than 100 of the 500 searches must find a path, so found paths are compared as well as
    // failures.
    EXPECT_GT(ended, 100u) << "enough searches reach their target";
}
