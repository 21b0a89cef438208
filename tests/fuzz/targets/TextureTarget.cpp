// Texture sources: the input is the bytes a script hands a texture (a data
// buffer or a stream): PNG, JPEG, a "QTX2" container or a PVR file. A texture
// that takes them is created in the headless GL context, then released.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "gfx/DIVATexture.h"
#include "support/ImageFixtures.h"
#include "support/TextureContainers.h"
#include "util/FixedBufferStream.h"

namespace {

void Run(const uint8_t* data, size_t size)
{
    FuzzStartGl();
    StrongRef<DIVATexture> texture(new DIVATexture());
    FixedBufferStream stream;
    stream.OpenReadOnly(data, uint32_t(size));
    texture->LoadFromStream(stream, DIVATexture::kDefaultTransform, "fuzz");
    if (texture->state == GpuResource::STATE_PENDING)
        texture->Activate();
    texture->ReleaseAll();
}

std::vector<FuzzSeed> Seeds()
{
    const std::vector<ContainerLevel> levels = {{4, 4, 0xFF0000FF}, {2, 2, 0xFF00FF00}, {1, 1, 0xFFFF0000}};
    Bytes dxt = Qtx2({{4, 4, 0}}, 0x83F1);  // one 4 x 4 block of DXT1: 8 bytes
    dxt.resize(24 + 12 + 8);
    PokeLE32(dxt, 20, uint32_t(dxt.size()));
    PokeLE32(dxt, 24 + 8, 8);
    std::vector<FuzzSeed> seeds = {
        {"qtx2-levels", Qtx2(levels)},
        {"qtx2-dxt1", dxt},
        {"qtx2-unknown-format", Qtx2({{2, 2, 0xFFFFFFFF}}, 0x1234)},
        {"pvr", Pvr(16, 8, 32, 32)},
        {"pvr-short", Pvr(16, 8, 31, 32)},
    };
    for (NamedImageFile& file : ImageFixtureSet()) {
        if (file.name == "rgba" || file.name == "palette-4bit-trns" || file.name == "jpeg-grey")
            seeds.push_back({file.name, std::move(file.bytes)});
    }
    return seeds;
}

}  // namespace

CORVANTA_FUZZ_TARGET(texture, Run, Seeds)
