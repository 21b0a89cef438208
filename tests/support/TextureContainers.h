#pragma once
// Texture files made in code for the tests and as fuzzing seeds: "QTX2"
// containers of one-colour RGBA levels and legacy PVR files.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/ImageFixtures.h"

// Level i of a container: a w x h block of one colour.
struct ContainerLevel {
    uint32_t width, height, rgba;
};

// Header (magic, 0, GL format, level count, 0, total size), the level table
// {width, height, bytes}, then the levels' RGBA 8888 texels.
Bytes Qtx2(const std::vector<ContainerLevel>& levels, uint32_t glFormat = 0x8058);

// A legacy PVR file: 52-byte header (height at 4, width at 8, declared data
// size at 20, "PVR!" at 44), then `dataBytes` bytes.
Bytes Pvr(uint32_t width, uint32_t height, uint32_t dataBytes, uint32_t declaredBytes);

void PokeLE32(Bytes& bytes, size_t offset, uint32_t value);
