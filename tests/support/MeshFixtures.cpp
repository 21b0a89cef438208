/*
 * Builds QMe1 byte images in memory and derives the broken variants of MeshFixtureSet by editing
 * the bytes of the valid two-triangle mesh. Every count, index and float is written as a
 * little-endian 32-bit word through AppendLE32, which grows the buffer and then fills its last
 * four bytes.
 */
#include "support/MeshFixtures.h"

#include <cstring>

#include "support/TextureContainers.h"

namespace {

void AppendLE32(Bytes& bytes, uint32_t value)
{
    // Grows the buffer by four first, so PokeLE32 writes into the new bytes at the end.
    bytes.resize(bytes.size() + 4);
    PokeLE32(bytes, bytes.size() - 4, value);
}

void AppendFloat(Bytes& bytes, float value)
{
    uint32_t bits;
    // Copies the float's bit pattern into an integer so it is stored unchanged.
    std::memcpy(&bits, &value, 4);
    AppendLE32(bytes, bits);
}

}  // namespace

Bytes QMe1(const std::vector<uint32_t>& indices, const std::vector<MeshVertex>& vertices, uint32_t header)
{
    Bytes bytes = {'Q', 'M', 'e', '1'};
    AppendLE32(bytes, header);
    AppendLE32(bytes, uint32_t(indices.size()));
    AppendLE32(bytes, uint32_t(vertices.size()));
    for (uint32_t index : indices)
        AppendLE32(bytes, index);
    for (const MeshVertex& v : vertices) {
        for (float f : {v.x, v.y, v.u, v.v})
            AppendFloat(bytes, f);
    }
    return bytes;
}

Bytes TwoTriangleMesh()
{
    return QMe1({0, 1, 2, 0, 2, 3}, {{-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 1}, {-0.5f, 0.5f, 0, 1}});
}

std::vector<NamedMeshData> MeshFixtureSet()
{
    Bytes wrongMagic = TwoTriangleMesh();
    // Index 3 is the magic's last character, so the data no longer starts with "QMe1".
    wrongMagic[3] = '2';
    Bytes cutShort = TwoTriangleMesh();
    // Dropping one byte keeps the magic but leaves the last vertex's v float incomplete.
    cutShort.resize(cutShort.size() - 1);
    // Index 4 equals the vertex count of 4, one past the last vertex.
    const Bytes indexAtCount = QMe1({0, 1, 4}, {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}});
    return {
        {"two-triangles", TwoTriangleMesh(), true, true},
        {"wrong-magic", wrongMagic, false, false},
        {"cut-short", cutShort, true, false},
        {"index-equals-count", indexAtCount, true, false},
    };
}
