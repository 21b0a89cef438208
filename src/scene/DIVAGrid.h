#pragma once
// A grid space that stores one 32-bit tile per cell: a deck index word (item
// in bits 0-27, the TILE_ flags on top). Cell (x, y) is tile x + y * width.
//
// The tiles are one flat array of width * height values, or none when that
// many bytes do not fit 32 bits or cannot be had; every lookup is checked
// against the array's count, so a grid without tiles reads 0 everywhere.

#include <cstdint>

#include "scene/DIVAGridSpace.h"
#include "util/DynArray.h"

class StreamBase;

class DIVAGrid : public DIVAGridSpace {
    DIVA_FACTORY_CLASS(DIVAGrid)

    DIVAGrid();

    // 0 outside the grid or the tile array.
    uint32_t GetTile(GridCell cell) const
    {
        const int64_t index = TileIndex(cell);
        return index < 0 ? 0 : tiles_[uint32_t(index)];
    }
    // Nothing outside the grid or the tile array.
    void SetTile(GridCell cell, uint32_t value);
    uint32_t TileCount() const { return tiles_.Count(); }
    const uint32_t* Tiles() const { return tiles_.Data(); }
    // Sets columns 0 .. count - 1 of row y; values past the width are ignored.
    void SetRow(int32_t y, const uint32_t* values, uint32_t count);

    // One read or write of the tile array's bytes; returns the bytes moved.
    uint32_t StreamTilesIn(StreamBase& stream);
    uint32_t StreamTilesOut(StreamBase& stream);

    // Replaces the tiles with width * height zeros.
    void OnResize() override;

    void RegisterScriptMethods(LuaStackView& view) override;
    // The grid space's fields and "mData", the base64 text of the raw-deflated
    // tiles (little-endian words). Reading fills what the data reaches, at
    // most the whole array; every other tile is 0.
    void ReadSerialized(LuaStackView& view, DIVADeserializer* deserializer) override;
    void WriteSerialized(LuaStackView& view, DIVASerializer* serializer) override;
    bool ReadTileData(const char* text, size_t length);

    static int clearTileFlags(lua_State* L);
    static int getTile(lua_State* L);
    static int getTileFlags(lua_State* L);
    static int setRow(lua_State* L);
    static int setTile(lua_State* L);
    static int setTileFlags(lua_State* L);
    static int streamTilesIn(lua_State* L);
    static int streamTilesOut(lua_State* L);
    static int toggleTileFlags(lua_State* L);

private:
    // The index of a cell inside the grid and the tile array, or -1.
    int64_t TileIndex(GridCell cell) const
    {
        if (cell.x < 0 || cell.y < 0 || cell.x >= Width() || cell.y >= Height())
            return -1;
        const int64_t index = int64_t(cell.x) + int64_t(cell.y) * Width();
        return index < int64_t(tiles_.Count()) ? index : -1;
    }
    void AllocateTiles();

    DynArray<uint32_t> tiles_;
};
