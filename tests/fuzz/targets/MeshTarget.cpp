// Model mesh data: the input is the "QMe1" data of a package, written to a
// file and memory-mapped as packages are. A mesh that loads is drawn into the
// device's vertex batch; every vertex it writes comes from the mapping.

#include "core/GlobalsRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/QORVMesh.h"
#include "support/MeshFixtures.h"
#include "util/MMapStream.h"

namespace {

void Run(const uint8_t* data, size_t size)
{
    FuzzStartGl();
    const std::string path = WriteFuzzFile("mesh", data, size);
    MMapStream stream;
    if (!stream.Open(path.c_str()))
        return;
    stream.SetupViews({{0, stream.GetLength()}});
    StrongRef<QORVMesh> mesh(new QORVMesh);
    if (mesh->Load(stream) && mesh->Activate()) {
        const float white[4] = {1, 1, 1, 1}, clear[4] = {0, 0, 0, 0};
        mesh->DrawTriangles(0.5f, white, clear, white);
        DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
        FuzzExpect(mesh->Drawable() || device->BatchBytes() == 0, "a mesh that cannot draw wrote vertices");
        device->DrawPendingVertices();
    }
    mesh->ReleaseAll();
}

std::vector<FuzzSeed> Seeds()
{
    std::vector<FuzzSeed> seeds;
    for (NamedMeshData& fixture : MeshFixtureSet())
        seeds.push_back({fixture.name, std::move(fixture.bytes)});
    return seeds;
}

}  // namespace

CORVANTA_FUZZ_TARGET(mesh, Run, Seeds)
