#include "scene/DIVAGridPathGraph.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "scene/DIVAPathFinder.h"

namespace {

enum class MoveCost : uint8_t { X, Y, Diagonal, LongDiagonal };

// A neighbour's column offset on even and on odd rows, its row offset, its
// cost, and whether NO_DIAGONALS leaves it out.
struct Neighbour {
    int8_t dxEven;
    int8_t dxOdd;
    int8_t dy;
    MoveCost cost;
    bool diagonal;
};

constexpr Neighbour kRect[] = {
    {-1, -1, 0, MoveCost::X, false},         {1, 1, 0, MoveCost::X, false},
    {0, 0, 1, MoveCost::Y, false},           {0, 0, -1, MoveCost::Y, false},
    {-1, -1, -1, MoveCost::Diagonal, true},  {-1, -1, 1, MoveCost::Diagonal, true},
    {1, 1, -1, MoveCost::Diagonal, true},    {1, 1, 1, MoveCost::Diagonal, true},
};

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
        return p.longDiagonalCost;
    }
}

}  // namespace

DIVAGridPathGraph::DIVAGridPathGraph()
{
    DeclareTypeRecord<DIVAGridPathGraph, PathGraph>(this);
}

void DIVAGridPathGraph::ExpandNode(PathSearch& search, uint32_t nodeId)
{
    const DIVAGrid* grid = grid_.Get();
    if (!grid || !grid->HasCells())
        return;
    const DIVAPathFinder& finder = search.Finder();
    const GridCell cell = grid->CellAddrToCoord(int32_t(nodeId));
    const uint32_t fromTile = grid->GetTile(cell);
    const float w = grid->CellWidth();
    const float h = grid->CellHeight();
    GridPathParams params;
    params.gWeight = finder.GWeight();
    params.hWeight = finder.HWeight();
    params.heuristic = finder.Heuristic();

    const Neighbour* begin;
    const Neighbour* end;
    switch (grid->Shape()) {
    case DIVAGridSpace::RECT_SHAPE:
        params.xCost = w;
        params.yCost = h;
        params.diagonalCost = std::sqrt(w * w + h * h);
        begin = std::begin(kRect);
        end = std::end(kRect);
        break;
    case DIVAGridSpace::OBLIQUE_SHAPE:
        params.xCost = w;
        params.yCost = h;
        params.diagonalCost = std::sqrt(w * w + h * h);
        params.longDiagonalCost = std::sqrt(0.4f * (w * w) + h * h);
        begin = std::begin(kOblique);
        end = std::end(kOblique);
        break;
    case DIVAGridSpace::DIAMOND_SHAPE:
    case DIVAGridSpace::HEX_SHAPE:
        params.xCost = w;
        params.yCost = 2.0f * h;
        params.diagonalCost = std::sqrt(params.yCost * params.yCost + w * w) / 2.0f;
        begin = grid->Shape() == DIVAGridSpace::HEX_SHAPE ? std::begin(kHex) : std::begin(kDiamond);
        end = grid->Shape() == DIVAGridSpace::HEX_SHAPE ? std::end(kHex) : std::end(kDiamond);
        break;
    default:
        return;
    }
    const bool noDiagonals = (finder.Flags() & DIVAPathFinder::NO_DIAGONALS) != 0;
    const GridCell target = grid->CellAddrToCoord(int32_t(finder.Target()));
    const bool oddRow = (cell.y & 1) != 0;
    for (const Neighbour* n = begin; n != end; ++n) {
        if (n->diagonal && noDiagonals)
            continue;
        TryNeighbour(search, params, fromTile, int64_t(cell.x) + (oddRow ? n->dxOdd : n->dxEven),
                     int64_t(cell.y) + n->dy, CostOf(params, n->cost), target);
    }
}

void DIVAGridPathGraph::TryNeighbour(PathSearch& search, const GridPathParams& params, uint32_t fromTile, int64_t x,
                                     int64_t y, float moveCost, GridCell target)
{
    const DIVAGrid& grid = *grid_.Get();
    if (x < 0 || y < 0 || x >= grid.Width() || y >= grid.Height())
        return;
    const GridCell cell{int32_t(x), int32_t(y)};
    const uint32_t tile = grid.GetTile(cell);
    if (int32_t(tile) <= 0)
        return;
    const DIVAPathFinder& finder = search.Finder();
    if (const DIVAPathTerrainDeck* deck = finder.TerrainDeck()) {
        // A terrain the deck does not have is impassable.
        const uint32_t terrain = tile & 0x0FFFFFFF;
        if (!deck->HasTerrain(terrain) || (deck->Mask(terrain) & finder.Mask()) == 0)
            return;
    }
    const uint32_t id = uint32_t(x + int64_t(grid.Width()) * y);
    if (search.IsKnownState(id))
        return;
    const float terrain = finder.TerrainCost(moveCost, fromTile, tile);
    const float score =
        (terrain + moveCost) * params.gWeight + EstimateToTarget(params, cell, target) * params.hWeight;
    search.AddOpenState(score, id);
}

float DIVAGridPathGraph::EstimateToTarget(const GridPathParams& params, GridCell cell, GridCell target) const
{
    const float dx = float(std::llabs(int64_t(target.x) - cell.x));
    const float dy = float(std::llabs(int64_t(target.y) - cell.y));
    switch (params.heuristic) {
    case MANHATTAN_DISTANCE:
        return params.xCost * dx + params.yCost * dy;
    case DIAGONAL_DISTANCE:
        if (dy > dx)
            return (dy - dx) * params.yCost + params.diagonalCost * dx;
        return (dx - dy) * params.xCost + params.diagonalCost * dy;
    case EUCLIDEAN_DISTANCE: {
        const Point2D a = grid_->GetCellCenter(cell);
        const Point2D b = grid_->GetCellCenter(target);
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        return std::sqrt(ex * ex + ey * ey);
    }
    default:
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
