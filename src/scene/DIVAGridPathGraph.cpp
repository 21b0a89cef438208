/*
 * Expands path-search nodes over a tile grid: a node id is a cell address, and each expansion adds
 * the walkable neighbours of that cell to the search's open set, scored by weighted move cost plus
 * a weighted estimate to the target. Move costs come from the grid's cell size and shape, and each
 * shape has a constant table of neighbour offsets that is walked in order. When the search is the
 * finder itself, the expansion is instantiated for its concrete type. The target's cell is cached
 * between expansions while the target and the grid size stay the same.
 */
#include "scene/DIVAGridPathGraph.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "scene/DIVAPathFinder.h"

namespace {

using MoveCost = DIVAGridPathGraph::MoveCost;
using Neighbour = DIVAGridPathGraph::Neighbour;

// Entries are tried in table order, which is the order neighbours enter the open set. In kRect,
// kOblique and kDiamond, NO_DIAGONALS leaves only the first four entries; no kHex entry is
// flagged, so hex keeps all six.
constexpr Neighbour kRect[] = {
    {-1, -1, 0, MoveCost::X, false},         {1, 1, 0, MoveCost::X, false},
    {0, 0, 1, MoveCost::Y, false},           {0, 0, -1, MoveCost::Y, false},
    {-1, -1, -1, MoveCost::Diagonal, true},  {-1, -1, 1, MoveCost::Diagonal, true},
    {1, 1, -1, MoveCost::Diagonal, true},    {1, 1, 1, MoveCost::Diagonal, true},
};

// Here the Y and long-diagonal steps are the flagged ones, so NO_DIAGONALS keeps only the
// horizontal and diagonal steps.
constexpr Neighbour kOblique[] = {
    {-1, -1, 0, MoveCost::X, false},           {1, 1, 0, MoveCost::X, false},
    {-1, -1, -1, MoveCost::Diagonal, false},   {1, 1, 1, MoveCost::Diagonal, false},
    {0, 0, -1, MoveCost::Y, true},             {0, 0, 1, MoveCost::Y, true},
    {-2, -2, -1, MoveCost::LongDiagonal, true}, {2, 2, 1, MoveCost::LongDiagonal, true},
};

// Staggered rows: the left neighbour column is x - 1 on even rows and x on
// odd ones, the right one x on even rows and x + 1 on odd ones.
constexpr Neighbour kDiamond[] = {
    {-1, 0, -1, MoveCost::Diagonal, false}, {0, 1, -1, MoveCost::Diagonal, false},
    {-1, 0, 1, MoveCost::Diagonal, false},  {0, 1, 1, MoveCost::Diagonal, false},
    {-1, -1, 0, MoveCost::X, true},         {1, 1, 0, MoveCost::X, true},
    {0, 0, -2, MoveCost::Y, true},          {0, 0, 2, MoveCost::Y, true},
};

// A row step of 2 reaches the cell in the same column two rows away; the four 1-row steps use the
// same odd and even stagger as diamonds.
constexpr Neighbour kHex[] = {
    {0, 0, -2, MoveCost::Y, false},         {0, 0, 2, MoveCost::Y, false},
    {-1, 0, -1, MoveCost::Diagonal, false}, {0, 1, -1, MoveCost::Diagonal, false},
    {-1, 0, 1, MoveCost::Diagonal, false},  {0, 1, 1, MoveCost::Diagonal, false},
};

float CostOf(const GridPathParams& p, MoveCost cost)
{
    switch (cost) {
    case MoveCost::X:
        return p.xCost;
    case MoveCost::Y:
        return p.yCost;
    case MoveCost::Diagonal:
        return p.diagonalCost;
    default:
        // Only LongDiagonal reaches the default.
        return p.longDiagonalCost;
    }
}

}  // namespace

DIVAGridPathGraph::DIVAGridPathGraph()
{
    DeclareTypeRecord<DIVAGridPathGraph, PathGraph>(this);
}

GridCell DIVAGridPathGraph::TargetCell(const DIVAGrid& grid, uint32_t target)
{
    // Recomputed when the target or the grid's size changes, since the same cell address maps to a
    // different cell after a resize.
    if (cachedWidth_ != grid.Width() || cachedHeight_ != grid.Height() || cachedTarget_ != target) {
        cachedTargetCell_ = grid.CellAddrToCoord(int32_t(target));
        cachedTarget_ = target;
        cachedWidth_ = grid.Width();
        cachedHeight_ = grid.Height();
    }
    return cachedTargetCell_;
}

void DIVAGridPathGraph::ExpandNode(PathSearch& search, uint32_t nodeId)
{
    const DIVAGrid* grid = grid_.Get();
    if (!grid || !grid->HasCells())
        return;
    const DIVAPathFinder& finder = search.Finder();
    // The search is the finder itself when their addresses match; the cast then picks the
    // instantiation bound to DIVAPathFinder.
    if (&search == static_cast<const PathSearch*>(&finder))
        Expand(static_cast<DIVAPathFinder&>(search), *grid, nodeId);
    else
        Expand(search, *grid, nodeId);
}

template <class Search>
void DIVAGridPathGraph::Expand(Search& search, const DIVAGrid& grid, uint32_t nodeId)
{
    const DIVAPathFinder& finder = search.Finder();
    const GridCell cell = grid.CellAddrToCoord(int32_t(nodeId));
    const float w = grid.CellWidth();
    const float h = grid.CellHeight();
    GridPathParams params;
    params.gWeight = finder.GWeight();
    params.hWeight = finder.HWeight();
    params.heuristic = finder.Heuristic();

    switch (grid.Shape()) {
    case DIVAGridSpace::RECT_SHAPE:
    case DIVAGridSpace::OBLIQUE_SHAPE:
        params.xCost = w;
        params.yCost = h;
        // Example: cells 3 wide and 4 high cost 3 across, 4 up and 5 diagonally.
        params.diagonalCost = std::sqrt(w * w + h * h);
        if (grid.Shape() == DIVAGridSpace::OBLIQUE_SHAPE)
            params.longDiagonalCost = std::sqrt(0.4f * (w * w) + h * h);
        break;
    case DIVAGridSpace::DIAMOND_SHAPE:
    case DIVAGridSpace::HEX_SHAPE:
        params.xCost = w;
        params.yCost = 2.0f * h;
        // A straight vertical step covers 2 rows, so it costs 2h; e.g. w 6 and h 4 give yCost 8
        // and a diagonal of sqrt(64 + 36) / 2 = 5.
        params.diagonalCost = std::sqrt(params.yCost * params.yCost + w * w) / 2.0f;
        break;
    default:
        // A shape outside these four expands nothing.
        return;
    }
    // Tiles are width * height words or none; without them no cell is walkable.
    if (grid.TileCount() == 0)
        return;
    // Built once per node, so every neighbour test reads these fields instead of calling back into
    // the grid or the finder; fromTile is the expanded cell's own tile.
    const Expansion<Search> e{search,        finder,       finder.TerrainDeck(), grid.Tiles(),
                              grid.Width(),  grid.Height(), finder.Mask(),        grid.GetTile(cell),
                              TargetCell(grid, finder.Target()), params};
    const bool noDiagonals = (finder.Flags() & DIVAPathFinder::NO_DIAGONALS) != 0;
    switch (grid.Shape()) {
    case DIVAGridSpace::RECT_SHAPE:
        Walk(e, cell, kRect, noDiagonals);
        break;
    case DIVAGridSpace::OBLIQUE_SHAPE:
        Walk(e, cell, kOblique, noDiagonals);
        break;
    case DIVAGridSpace::DIAMOND_SHAPE:
        Walk(e, cell, kDiamond, noDiagonals);
        break;
    default:
        Walk(e, cell, kHex, noDiagonals);
        break;
    }
}

// Unrolled over the shape's constant table.
template <class Search, size_t N>
void DIVAGridPathGraph::Walk(const Expansion<Search>& e, GridCell cell, const Neighbour (&table)[N],
                             bool noDiagonals) const
{
    // The row's parity picks each entry's column offset.
    const bool oddRow = (cell.y & 1) != 0;
#pragma GCC unroll 8
    for (const Neighbour& n : table) {
        if (n.diagonal && noDiagonals)
            continue;
        TryNeighbour(e, int64_t(cell.x) + (oddRow ? n.dxOdd : n.dxEven), int64_t(cell.y) + n.dy, n.cost);
    }
}

template <class Search>
void DIVAGridPathGraph::TryNeighbour(const Expansion<Search>& e, int64_t x, int64_t y, MoveCost cost) const
{
    // The 64-bit coordinates make steps off the grid, such as x - 2 at column 0, fail here rather
    // than wrap around.
    if (x < 0 || y < 0 || x >= e.width || y >= e.height)
        return;
    const uint32_t id = uint32_t(x + e.width * y);
    const uint32_t tile = e.tiles[id];
    // Tiles of 0, and tiles with bit 31 set, which are negative as int32, are never walkable.
    if (int32_t(tile) <= 0)
        return;
    if (e.deck) {
        // A terrain the deck does not have is impassable.
        const uint32_t terrain = tile & 0x0FFFFFFF;
        if (!e.deck->HasTerrain(terrain) || (e.deck->Mask(terrain) & e.mask) == 0)
            return;
    }
    // Cells the search already knows are not added again.
    if (e.search.IsKnownState(id))
        return;
    const GridCell cell{int32_t(x), int32_t(y)};
    const float moveCost = CostOf(e.params, cost);
    // Terrain cost is asked for only with a terrain deck; without one a step costs its move cost
    // alone.
    const float terrain = e.deck ? e.finder.TerrainCost(moveCost, e.fromTile, tile) : 0.0f;
    // Example: a move cost of 5, terrain 0, both weights 1 and an estimate of 10 give a score of
    // 15.
    const float score =
        (terrain + moveCost) * e.params.gWeight + EstimateToTarget(e.params, cell, e.target) * e.params.hWeight;
    e.search.AddOpenState(score, id);
}

float DIVAGridPathGraph::EstimateToTarget(const GridPathParams& params, GridCell cell, GridCell target) const
{
    // Distances are counted in cells; the 64-bit differences cannot overflow at extreme
    // coordinates.
    const float dx = float(std::llabs(int64_t(target.x) - cell.x));
    const float dy = float(std::llabs(int64_t(target.y) - cell.y));
    switch (params.heuristic) {
    case MANHATTAN_DISTANCE:
        // E.g. 3 columns and 1 row away with xCost 3 and yCost 4 give 13.
        return params.xCost * dx + params.yCost * dy;
    case DIAGONAL_DISTANCE:
        // The shorter axis is covered diagonally and the rest straight: dx 3, dy 1, xCost 3 and a
        // diagonal of 5 give (3 - 1) * 3 + 5 = 11.
        if (dy > dx)
            return (dy - dx) * params.yCost + params.diagonalCost * dx;
        return (dx - dy) * params.xCost + params.diagonalCost * dy;
    case EUCLIDEAN_DISTANCE: {
        // Measured between cell centres in grid space rather than in cells; grid_ is set here,
        // because ExpandNode returns early without one.
        const Point2D a = grid_->GetCellCenter(cell);
        const Point2D b = grid_->GetCellCenter(target);
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        return std::sqrt(ex * ex + ey * ey);
    }
    default:
        // Any other heuristic estimates 0, which leaves the move costs alone to rank cells.
        return 0.0f;
    }
}

int DIVAGridPathGraph::setGrid(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridPathGraph* self = ScriptSelf<DIVAGridPathGraph>(view, "U");
    if (self)
        self->SetGrid(view.GetObject<DIVAGrid>(2));
    return 0;
}

void DIVAGridPathGraph::PublishScriptConstants(LuaStackView& view)
{
    // NO_DIAGONALS is published alongside the heuristics as a flag for the finder.
    PublishConstants(view, {
                               {"MANHATTAN_DISTANCE", MANHATTAN_DISTANCE},
                               {"DIAGONAL_DISTANCE", DIAGONAL_DISTANCE},
                               {"EUCLIDEAN_DISTANCE", EUCLIDEAN_DISTANCE},
                               {"NO_DIAGONALS", DIVAPathFinder::NO_DIAGONALS},
                           });
}

void DIVAGridPathGraph::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"setGrid", &DIVAGridPathGraph::setGrid},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
