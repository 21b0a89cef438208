#pragma once
// The geometry of a grid of cells that stores nothing in them: its size in
// cells, the cell spacing, the tile drawn in a cell, one of four shapes and
// whether it repeats. Converts world locations, cell coordinates (0-based
// here, 1-based in scripts) and cell addresses (x + y * width) into each other.
//
// A width or height below 0 is stored as 0, and a grid without cells answers
// every question without dividing by its size. Float-to-cell conversions
// saturate to the 32-bit range (NaN gives 0).

#include <cstdint>

#include "core/ScriptBinding.h"
#include "util/Geometry.h"
#include "util/Rect2D.h"

struct GridCell {
    int32_t x = 0;
    int32_t y = 0;
};

// Inclusive on both ends; empty when a minimum exceeds its maximum.
struct GridCellRange {
    GridCell min;
    GridCell max{-1, -1};

    bool IsEmpty() const { return min.x > max.x || min.y > max.y; }
};

class DIVAGridSpace : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGridSpace)

    // Bit 31 marks the staggered shapes, whose odd rows shift by half a cell.
    static constexpr uint32_t RECT_SHAPE = 0;
    static constexpr uint32_t DIAMOND_SHAPE = 0x80000001;
    static constexpr uint32_t OBLIQUE_SHAPE = 2;
    static constexpr uint32_t HEX_SHAPE = 0x80000003;
    static constexpr uint32_t STAGGERED_BIT = 0x80000000;

    static constexpr uint32_t TILE_X_FLIP = 0x20000000;
    static constexpr uint32_t TILE_Y_FLIP = 0x40000000;
    static constexpr uint32_t TILE_XY_FLIP = 0x60000000;
    static constexpr uint32_t TILE_HIDE = 0x80000000;

    enum TilePosition : uint32_t {
        TILE_LEFT_TOP,
        TILE_RIGHT_TOP,
        TILE_LEFT_BOTTOM,
        TILE_RIGHT_BOTTOM,
        TILE_LEFT_CENTER,
        TILE_RIGHT_CENTER,
        TILE_TOP_CENTER,
        TILE_BOTTOM_CENTER,
        TILE_CENTER,  // also every value above
    };

    static constexpr uint32_t REPEAT_X = 1;
    static constexpr uint32_t REPEAT_Y = 2;

    DIVAGridSpace();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool HasCells() const { return width_ > 0 && height_ > 0; }
    float CellWidth() const { return cellWidth_; }
    float CellHeight() const { return cellHeight_; }
    float TileWidth() const { return tileWidth_; }
    float TileHeight() const { return tileHeight_; }
    float XOffset() const { return xOffset_; }
    float YOffset() const { return yOffset_; }
    uint32_t Shape() const { return shape_; }
    uint32_t Repeat() const { return repeat_; }
    bool IsStaggered() const { return (shape_ & STAGGERED_BIT) != 0; }

    GridCell LocToCoord(float x, float y) const;
    // (address mod width, (address / width) mod height), truncating division;
    // (0, 0) on a grid without cells.
    GridCell CellAddrToCoord(int32_t address) const;
    // Both coordinates into the grid, negative remainders made positive;
    // (0, 0) on a grid without cells.
    GridCell WrapCoord(GridCell cell) const;
    // x + y * width of the wrapped cell; 0 on a grid without cells.
    int64_t WrappedCellAddr(GridCell cell) const;
    GridCell ClampCellX(GridCell cell) const;
    GridCell ClampCellY(GridCell cell) const;
    Point2D GetTileLoc(GridCell cell, uint32_t position) const;
    Point2D GetCellCenter(GridCell cell) const
    {
        return {float(cell.x) * cellWidth_ + RowShift(cell.y) + cellWidth_ / 2.0f,
                float(cell.y) * cellHeight_ + cellHeight_ / 2.0f};
    }
    Rect2D GetFrame() const;
    // The cells whose tiles, padded by `pad` (in cells, as a deck's bounds),
    // can reach the world rectangle. Empty on a grid without cells and when a
    // bound is not finite, or lies beyond 32 bits on a repeating axis.
    GridCellRange GetCellRange(const Rect2D& world, const Rect2D& pad) const;
    Rect2D GetCellRangeRect(GridCell a, GridCell b) const;

    // Each stores its fields, then calls OnResize.
    void SetSize(int32_t width, int32_t height, float cellWidth, float cellHeight, float xOffset, float yOffset,
                 float tileWidth, float tileHeight);
    void InitRectGrid(int32_t width, int32_t height, float tileWidth, float tileHeight, float xGutter, float yGutter);
    void InitObliqueGrid(int32_t width, int32_t height, float tileWidth, float tileHeight, float xGutter,
                         float yGutter);
    void InitDiamondGrid(int32_t width, int32_t height, float tileWidth, float tileHeight, float xGutter,
                         float yGutter);
    void InitHexGrid(int32_t width, int32_t height, float radius, float xGutter, float yGutter);
    void SetShape(uint32_t shape) { shape_ = shape; }
    void SetRepeat(bool x, bool y) { repeat_ = (y ? REPEAT_Y : 0) | (x ? REPEAT_X : 0); }

    // Called after the size or a set-up method changed the dimensions.
    virtual void OnResize() {}

    // The 1-based script coordinates at `first` and `first + 1` (default 1)
    // as a 0-based cell.
    static GridCell ReadScriptCell(LuaStackView& view, int first);

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;
    // Reads the fields only: no OnResize.
    void ReadSerialized(LuaStackView& view, DIVADeserializer* deserializer) override;
    void WriteSerialized(LuaStackView& view, DIVASerializer* serializer) override;

    static int cellAddrToCoord(lua_State* L);
    static int getCellAddr(lua_State* L);
    static int getCellSize(lua_State* L);
    static int getOffset(lua_State* L);
    static int getSize(lua_State* L);
    static int getTileLoc(lua_State* L);
    static int getTileSize(lua_State* L);
    static int initDiamondGrid(lua_State* L);
    static int initHexGrid(lua_State* L);
    static int initObliqueGrid(lua_State* L);
    static int initRectGrid(lua_State* L);
    static int locToCellAddr(lua_State* L);
    static int locToCoord(lua_State* L);
    static int setRepeat(lua_State* L);
    static int setShape(lua_State* L);
    static int setSize(lua_State* L);
    static int wrapCoord(lua_State* L);

private:
    GridCell StaggeredLocToCoord(float fx, float fy, float a, float b) const;
    // Half a cell width on odd rows of staggered shapes, else 0.
    float RowShift(int32_t y) const { return IsStaggered() && (y & 1) != 0 ? cellWidth_ / 2.0f : 0.0f; }
    void SetDimensions(int32_t width, int32_t height);
    void SetLayout(int32_t width, int32_t height, float cellWidth, float cellHeight, float xOffset, float yOffset,
                   float tileWidth, float tileHeight, uint32_t shape);

    float xOffset_ = 0.0f;
    float yOffset_ = 0.0f;
    float cellWidth_ = 1.0f;
    float cellHeight_ = 1.0f;
    float tileWidth_ = 0.0f;
    float tileHeight_ = 0.0f;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint32_t shape_ = RECT_SHAPE;
    uint32_t repeat_ = 0;
};

// The point of a tile with minimum corner (x, y) and size (w, h) named by a
// TILE_ position.
Point2D GetTilePoint(float x, float y, float w, float h, uint32_t position);
