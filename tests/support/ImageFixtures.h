#pragma once
// Small PNG and JPEG files made at test time with libpng and libjpeg, for the
// image codec tests and as fuzzing seeds, plus broken copies of them.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct PngFixture {
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 6;  // as in the file: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int bitDepth = 8;   // 1, 2, 4, 8 or 16, as the colour type allows
    bool interlaced = false;
    // Row by row, one value per channel (palette images: the index).
    std::vector<uint16_t> samples;
    std::vector<uint32_t> palette;  // RGBA 8888 entries
    bool transparency = false;      // writes the palette's alphas as a tRNS chunk
};

struct JpegFixture {
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 3;           // 1 grey, 3 RGB
    std::vector<uint8_t> samples;  // row by row, components per pixel
    bool appMarker = true;        // the JFIF APP0 marker after the start of image
    uint32_t extraAppBytes = 0;   // an APP1 marker of this many payload bytes (at most 65533)
};

// Empty when the library refused the description.
Bytes EncodePng(const PngFixture& fixture);
Bytes EncodeJpeg(const JpegFixture& fixture);

// The RGBA 8888 colour of pixel (x, y) in the true-colour fixtures.
uint32_t PatternRGBA(uint32_t x, uint32_t y);
// A PNG of the pattern: RGBA, RGB (its colour), grey (its red as the grey
// value), grey+alpha (red and alpha). 16-bit samples hold the 8-bit value in
// the high byte and noise in the low one.
PngFixture PatternPng(int colorType, int bitDepth, uint32_t width, uint32_t height, bool interlaced = false);
// Palette entry i (opaque unless the fixture has transparency).
uint32_t PaletteRGBA(uint32_t i, bool transparency);
// Pixel (x, y) holds index (x + 3y) mod colours.
uint32_t PaletteIndex(uint32_t x, uint32_t y, uint32_t colours);
PngFixture PalettePng(int bitDepth, uint32_t colours, bool transparency, uint32_t width, uint32_t height,
                      bool interlaced = false);
// One colour over the whole JPEG (grey uses the red byte).
JpegFixture FlatJpeg(int components, uint32_t width, uint32_t height, uint32_t rgb);

struct NamedImageFile {
    std::string name;
    Bytes bytes;
};

// One file of each kind the decoders handle: RGBA, RGB, grey, grey+alpha;
// palettes of 1, 2, 4 and 8 bits with and without transparency (one of at most
// 16 colours stored with 8 bits); interlaced and 16-bit files; grey and RGB
// JPEGs, one with a large APP1 marker.
std::vector<NamedImageFile> ImageFixtureSet();

// Broken copies: the first `length` bytes; the bytes with one byte xor `mask`.
Bytes Truncated(const Bytes& bytes, size_t length);
Bytes Corrupted(const Bytes& bytes, size_t offset, uint8_t mask);
// The PNG with the chunk CRC after `chunkStart` (offset of its length field) recomputed.
void FixPngChunkCrc(Bytes& png, size_t chunkStart);
