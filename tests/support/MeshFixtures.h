#pragma once
// "QMe1" mesh data made in code, for the tests and as fuzzing seeds.

#include <cstdint>
#include <string>
#include <vector>

#include "support/ImageFixtures.h"

struct MeshVertex {
    float x, y, u, v;
};

// "QMe1", a header word, N, M, the N indices, the M vertices.
Bytes QMe1(const std::vector<uint32_t>& indices, const std::vector<MeshVertex>& vertices, uint32_t header = 0);

// Two triangles over the four corners of the square (-0.5, -0.5)-(0.5, 0.5),
// UVs 0 to 1: indices 0 1 2, 0 2 3.
Bytes TwoTriangleMesh();

struct NamedMeshData {
    std::string name;
    Bytes bytes;
    bool loads;     // the magic is whole
    bool drawable;  // loads and draws its triangles
};

// Two triangles, a wrong magic, data cut short, an index equal to the
// vertex count.
std::vector<NamedMeshData> MeshFixtureSet();
