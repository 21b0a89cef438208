#pragma once
// The path graph of a tile grid: a node is a cell address, and expanding it
// tries the cell's neighbours in the order of the grid's shape. A neighbour
// is walkable when its tile is neither 0 nor hidden and, with a terrain deck,
// its terrain exists in the deck and its mask meets the finder's.

#include <cstdint>

#include "core/RetainedRef.h"
#include "core/ScriptBinding.h"
#include "scene/DIVAGrid.h"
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

    DIVAGridPathGraph();

    DIVAGrid* Grid() const { return grid_.Get(); }
    void SetGrid(DIVAGrid* grid) { grid_.Set(grid); }

    // Nothing without a grid or on a grid without cells.
    void ExpandNode(PathSearch& search, uint32_t nodeId) override;
    void TryNeighbour(PathSearch& search, const GridPathParams& params, uint32_t fromTile, int64_t x, int64_t y,
                      float moveCost, GridCell target);
    float EstimateToTarget(const GridPathParams& params, GridCell cell, GridCell target) const;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int setGrid(lua_State* L);

private:
    RetainedRef<DIVAGrid> grid_{*this};
};
