#pragma once
// The path graph of a tile grid: a node is a cell address, and expanding it
// tries the cell's neighbours in the order of the grid's shape. A neighbour
// is walkable when its tile is neither 0 nor hidden and, with a terrain deck,
// its terrain exists in the deck and its mask meets the finder's.

#include <cstddef>
#include <cstdint>

#include "core/RetainedRef.h"
#include "core/ScriptBinding.h"
#include "scene/DIVAGrid.h"
#include "scene/DIVAPathTerrainDeck.h"
#include "scene/PathGraph.h"


// The costs and weights of one expansion.
struct GridPathParams {
    float xCost = 0.0f;
    float yCost = 0.0f;
    float diagonalCost = 0.0f;
    float longDiagonalCost = 0.0f;
    float gWeight = 1.0f;
    float hWeight = 1.0f;
    uint32_t heuristic = 0;
};

class DIVAGridPathGraph : public PathGraph {
    DIVA_FACTORY_CLASS(DIVAGridPathGraph)

    static constexpr uint32_t MANHATTAN_DISTANCE = 0;
    static constexpr uint32_t DIAGONAL_DISTANCE = 1;
    static constexpr uint32_t EUCLIDEAN_DISTANCE = 2;

    enum class MoveCost : uint8_t { X, Y, Diagonal, LongDiagonal };
    // A neighbour's column offset on even and on odd rows, its row offset,
    // its cost, and whether NO_DIAGONALS leaves it out.
    struct Neighbour {
        int8_t dxEven;
        int8_t dxOdd;
        int8_t dy;
        MoveCost cost;
        bool diagonal;
    };

    DIVAGridPathGraph();

    DIVAGrid* Grid() const { return grid_.Get(); }
    void SetGrid(DIVAGrid* grid) { grid_.Set(grid); }

    // Nothing without a grid or on a grid without cells.
    void ExpandNode(PathSearch& search, uint32_t nodeId) override;
    float EstimateToTarget(const GridPathParams& params, GridCell cell, GridCell target) const;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int setGrid(lua_State* L);

private:
    // What every neighbour of one expansion reads, copied out of the grid
    // and the finder so that it stays in registers.
    template <class Search>
    struct Expansion {
        Search& search;
        const DIVAPathFinder& finder;
        const DIVAPathTerrainDeck* deck;
        const uint32_t* tiles;  // width * height of them
        int64_t width;
        int64_t height;
        uint32_t mask;
        uint32_t fromTile;
        GridCell target;
        GridPathParams params;
    };

    // The expansion for a search of any kind, or for the finder's own
    // search, whose calls then need no virtual dispatch.
    template <class Search>
    void Expand(Search& search, const DIVAGrid& grid, uint32_t nodeId);
    template <class Search, size_t N>
    void Walk(const Expansion<Search>& e, GridCell cell, const Neighbour (&table)[N], bool noDiagonals) const;
    template <class Search>
    void TryNeighbour(const Expansion<Search>& e, int64_t x, int64_t y, MoveCost cost) const;
    // CellAddrToCoord of the target, kept for the last target and grid size.
    GridCell TargetCell(const DIVAGrid& grid, uint32_t target);

    RetainedRef<DIVAGrid> grid_{*this};
    uint32_t cachedTarget_ = 0;
    int32_t cachedWidth_ = 0;  // 0: nothing kept
    int32_t cachedHeight_ = 0;
    GridCell cachedTargetCell_;
};
