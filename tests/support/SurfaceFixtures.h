#pragma once
// SRF1 surfaces and TEX1 textures for resource packages, built in code: the
// bodies that follow the 12-byte resource header (PackageWriter adds it).
//
// The atlas surface has three RGBA levels, 4x4, 2x2 and 1x1, each zlib-
// compressed; level 0's left half is red and its right half blue, levels 1
// and 2 are green. The texture package holds it with textures over each
// half and the TEX1 records that must not become usable.

#include <cstdint>
#include <string>
#include <vector>

#include "support/PackageWriter.h"

namespace surface_fixtures {

struct Level {
    uint32_t width, height;
    std::string pixels;  // raw bytes, as inflated
};

constexpr uint32_t kGlRgba = 0x1908;
constexpr uint32_t kRed = 0xFF0000FF;  // RGBA bytes, red first
constexpr uint32_t kBlue = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
// The byte size the atlas counts: its three levels' raw sizes.
constexpr uint32_t kAtlasBytes = 64 + 16 + 4;

std::string Compress(const std::string& raw);
// width x height pixels of one RGBA word.
std::string Pixels(uint32_t width, uint32_t height, uint32_t rgba);
// A body of the given format and levels, each level's data compressed.
std::string SurfaceBody(uint32_t glFormat, const std::vector<Level>& levels, uint32_t byteSize);
std::vector<Level> AtlasLevels();
std::string AtlasBody();
// A TEX1 body; `words` cuts it after that many 32-bit words (9 is whole).
std::string TextureBody(uint32_t surfaceIndex, uint32_t width, uint32_t height, const float (&uv)[6],
                        uint32_t words = 9);

struct Case {
    const char* name;
    std::string body;
    bool loads;  // refused only when the GL texture is created
};
// One SRF1 body per refused case.
std::vector<Case> MalformedSurfaces();

// Entry indices of TexturePackage().
enum Entry : uint32_t {
    ATLAS = 0,
    LEFT,
    RIGHT,
    SHORT,
    BLOB,
    TO_BLOB,
    SELF,
    PING,
    PONG,
    TO_MODEL,
    MODEL,
    ENTRY_COUNT
};
// The atlas and its textures, each named as in the comment of its entry:
// "atlas", "left" (2x4 over the red half), "right" (2x4 over the blue half),
// "short" (cut after its width), "blob", "to_blob" (names the blob), "self",
// "ping" and "pong" (naming each other), "to_model" (names "model").
PackageWriter TexturePackage();

}  // namespace surface_fixtures
