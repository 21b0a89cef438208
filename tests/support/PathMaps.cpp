/*
 * Each generator fills a TileMap and changes tiles with a MapRandom seeded by the caller, so the
 * same seed and size give the same map. The order of calls to Below matters, because every
 * generator consumes the random stream tile by tile. FillGrid copies a finished map into a
 * DIVAGrid.
 */
#include "support/PathMaps.h"

#include <utility>

#include "scene/DIVAGrid.h"

uint32_t MapRandom::Next()
{
    // A xorshift step keeps a nonzero state nonzero, which is why the constructor replaces seed 0.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

namespace {

TileMap Filled(int32_t width, int32_t height, uint32_t tile)
{
    TileMap map;
    map.width = width;
    map.height = height;
    // The product is taken in size_t so large sizes do not overflow int.
    map.tiles.assign(size_t(width) * size_t(height), tile);
    return map;
}

}  // namespace

TileMap OpenField(int32_t width, int32_t height, uint32_t seed, uint32_t blockedPercent)
{
    TileMap map = Filled(width, height, 1);
    MapRandom random(seed);
    for (uint32_t& tile : map.tiles) {
        if (random.Below(100) < blockedPercent)
            tile = random.Below(8) == 0 ? 0x80000001u : 0;
    }
    return map;
}

// Depth-first carving with an explicit stack, from cell (0, 0).
TileMap Maze(int32_t width, int32_t height, uint32_t seed)
{
    TileMap map = Filled(width, height, 0);
    if (width <= 0 || height <= 0)
        return map;
    MapRandom random(seed);
    std::vector<std::pair<int32_t, int32_t>> stack{{0, 0}};
    map.At(0, 0) = 1;
    const int32_t steps[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        int32_t open[4];
        int32_t count = 0;
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t nx = x + steps[d][0];
            const int32_t ny = y + steps[d][1];
            // Only cells still 0 are candidates, and carving sets them to 1, so each cell is
            // pushed at most once and the stack eventually empties.
            if (nx >= 0 && ny >= 0 && nx < width && ny < height && map.At(nx, ny) == 0)
                open[count++] = d;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const int32_t d = open[random.Below(uint32_t(count))];
        map.At(x + steps[d][0] / 2, y + steps[d][1] / 2) = 1;
        map.At(x + steps[d][0], y + steps[d][1]) = 1;
        stack.emplace_back(x + steps[d][0], y + steps[d][1]);
    }
    return map;
}

TileMap TerrainPatches(int32_t width, int32_t height, uint32_t seed, uint32_t terrains)
{
    TileMap map = Filled(width, height, 1);
    MapRandom random(seed);
    // One blob per 16 tiles plus one: an 8 x 8 map gets 5 blobs. A radius of 0 to 2 gives squares
    // of 1, 3 or 5 tiles, clipped at the edges.
    const uint32_t blobs = uint32_t(width) * uint32_t(height) / 16 + 1;
    for (uint32_t b = 0; b < blobs; ++b) {
        const int32_t cx = int32_t(random.Below(uint32_t(width)));
        const int32_t cy = int32_t(random.Below(uint32_t(height)));
        const int32_t r = int32_t(random.Below(3));
        // With terrains 0, Below returns 0, so every blob is terrain 1.
        const uint32_t terrain = 1 + random.Below(terrains);
        for (int32_t y = cy - r; y <= cy + r; ++y) {
            for (int32_t x = cx - r; x <= cx + r; ++x) {
                if (x >= 0 && y >= 0 && x < width && y < height)
                    map.At(x, y) = terrain;
            }
        }
    }
    for (uint32_t& tile : map.tiles) {
        // One roll per tile after the blobs: 0-5 (6%) makes a hole, 6-7 (2%) the missing terrain,
        // 8 (1%) the flagged tile, and the rest keep their terrain.
        const uint32_t roll = random.Below(100);
        if (roll < 6)
            tile = 0;
        else if (roll < 8)
            tile = terrains + 1;
        else if (roll < 9)
            tile = 0x10000000u;
    }
    return map;
}

TileMap MapFromRows(const std::vector<std::string>& rows)
{
    // The width comes from the first row, so every row must be at least that long. A digit
    // character gives its value.
    TileMap map = Filled(rows.empty() ? 0 : int32_t(rows[0].size()), int32_t(rows.size()), 0);
    for (int32_t y = 0; y < map.height; ++y) {
        for (int32_t x = 0; x < map.width; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            map.At(x, y) = c == '.' ? 0 : c == '#' ? 0x80000001u : uint32_t(c - '0');
        }
    }
    return map;
}

void FillGrid(DIVAGrid& grid, const TileMap& map)
{
    if (grid.Width() != map.width || grid.Height() != map.height)
        grid.SetSize(map.width, map.height, 1, 1, 0, 0, 1, 1);
    for (int32_t y = 0; y < map.height; ++y) {
        for (int32_t x = 0; x < map.width; ++x)
            grid.SetTile({x, y}, map.tiles[size_t(x) + size_t(y) * size_t(map.width)]);
    }
}
