/*
 * Builds QTX2 and legacy PVR texture files byte by byte, with every integer little-endian: PutLE32
 * appends a word, and PokeLE32 overwrites one in place so a field can be filled in once the bytes
 * it depends on exist.
 */
#include "support/TextureContainers.h"

#include <cstring>

namespace {

void PutLE32(Bytes& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(value >> shift));
}

}  // namespace

void PokeLE32(Bytes& bytes, size_t offset, uint32_t value)
{
    // No bounds check: offset + 4 must not exceed the vector's size.
    for (int k = 0; k < 4; ++k)
        bytes[offset + k] = uint8_t(value >> (8 * k));
}

Bytes Qtx2(const std::vector<ContainerLevel>& levels, uint32_t glFormat)
{
    Bytes bytes = {'Q', 'T', 'X', '2'};
    PutLE32(bytes, 0);
    PutLE32(bytes, glFormat);
    PutLE32(bytes, uint32_t(levels.size()));
    PutLE32(bytes, 0);
    // The total is the whole file's length, known only after the texels.
    PutLE32(bytes, 0);  // total, below
    for (const ContainerLevel& level : levels) {
        PutLE32(bytes, level.width);
        PutLE32(bytes, level.height);
        PutLE32(bytes, level.width * level.height * 4);
    }
    for (const ContainerLevel& level : levels)
        for (uint32_t i = 0; i < level.width * level.height; ++i)
            PutLE32(bytes, level.rgba);
    // Offset 20 is the sixth header word; one 1x1 level gives 24 + 12 + 4 = 40.
    PokeLE32(bytes, 20, uint32_t(bytes.size()));
    return bytes;
}

Bytes Pvr(uint32_t width, uint32_t height, uint32_t dataBytes, uint32_t declaredBytes)
{
    Bytes bytes(52 + dataBytes, 0x5A);
    std::memset(bytes.data(), 0, 52);
    PokeLE32(bytes, 0, 52);
    PokeLE32(bytes, 4, height);
    PokeLE32(bytes, 8, width);
    // declaredBytes is written independently of dataBytes, so the two may disagree.
    PokeLE32(bytes, 20, declaredBytes);
    std::memcpy(bytes.data() + 44, "PVR!", 4);
    return bytes;
}
