#pragma once
// Tile maps for path searches, generated from a seed: open fields with
// scattered blocks, mazes, patches of terrains, and hand-written rows.

#include <cstdint>
#include <string>
#include <vector>

class DIVAGrid;

struct TileMap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> tiles;  // row by row

    uint32_t& At(int32_t x, int32_t y) { return tiles[size_t(x) + size_t(y) * size_t(width)]; }
};

// A small reproducible generator (xorshift32), the same on every platform.
class MapRandom {
public:
    explicit MapRandom(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next();
    // In [0, n); 0 for n 0.
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }

private:
    uint32_t state_;
};

// Tiles 1, with about `blockedPercent` of them 0 (a few hidden instead).
TileMap OpenField(int32_t width, int32_t height, uint32_t seed, uint32_t blockedPercent);
// Corridors of tile 1 between walls of 0, every cell of even coordinates
// reachable from every other; odd sizes make closed borders.
TileMap Maze(int32_t width, int32_t height, uint32_t seed);
// Blobs of terrains 1..terrains grown from random seeds, with some holes
// (0) and some tiles whose terrain the deck lacks (terrains + 1, and 0 with
// a high flag bit).
TileMap TerrainPatches(int32_t width, int32_t height, uint32_t seed, uint32_t terrains);
// Rows of digits, '.' for 0 and '#' for a hidden tile.
TileMap MapFromRows(const std::vector<std::string>& rows);

// Sizes the grid to the map (cells 1 x 1 unless it was set up before with
// the same size) and copies the tiles.
void FillGrid(DIVAGrid& grid, const TileMap& map);
