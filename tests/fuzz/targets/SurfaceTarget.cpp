// Package surfaces and textures: the input is an SRF1 body and up to four
// TEX1 bodies, cut at kPartSeparator, written as entries 0 (the surface) and
// 1 to 4 (textures) of one package. Every texture and the surface are
// loaded; a surface that loads has its level checks and inflation run, as
// its upload would, without GL.

#include <string>
#include <vector>

#include "data/ResourcePackage.h"
#include "fuzz/FuzzSupport.h"
#include "gfx/QORVSurface.h"
#include "gfx/QORVTexture.h"
#include "support/PackageWriter.h"
#include "support/SurfaceFixtures.h"

namespace {

namespace fx = surface_fixtures;

// The first part is always the surface body; each later part is one texture body.
constexpr std::string_view kPartSeparator = "#TEX1#";
constexpr uint32_t kMaxTextures = 4;

// Part 0 becomes the entry named "surface", and up to four following parts become texture entries.
// With 6 parts, textures 1 to 4 are written and part 5 is dropped.
void Run(const uint8_t* data, size_t size)
{
    FuzzEngineState();
    const std::vector<std::string_view> parts = SplitFuzzParts(data, size, kPartSeparator);
    PackageWriter writer;
    writer.AddName("surface", writer.AddResource("SRF1", std::string(parts[0])));
    for (size_t i = 1; i < parts.size() && i <= kMaxTextures; ++i)
        writer.AddName("texture" + std::to_string(i), writer.AddResource("TEX1", std::string(parts[i])));
    const std::string path = FuzzFolder() + "surfaces";
    PackageWriter::RemoveFiles(path, 1);
    // Writing and opening are expected to succeed whatever the bodies hold, since the package
    // framing comes from PackageWriter.
    FuzzExpect(writer.Write(path), "the package is written");

    StrongRef<ResourcePackage> package(new ResourcePackage());
    FuzzExpect(package->Open(path.c_str(), "data"), "a written package opens");
    // Runs from the last entry down to 1. With three entries, i is 2 and then 1, so every texture
    // loads before the surface is requested directly. A texture that holds a surface must hold the
    // package's loaded entry 0.
    for (uint32_t i = package->EntryCount(); i-- > 1;) {
        auto* texture = dynamic_cast<QORVTexture*>(package->GetResourceByIndex(i));
        FuzzExpect(texture != nullptr, "a texture always loads");
        FuzzExpect(!texture->Surface() || texture->Surface() == package->LoadedResource(0),
                   "a texture's surface is the package's surface entry");
    }
    auto* surface = dynamic_cast<QORVSurface*>(package->GetResourceByIndex(0));
    if (!surface)
        return;
    const QORVSurface::Layout& layout = surface->GetLayout();
    // The layout's level count must stay between 1 and kMaxLevels.
    FuzzExpect(layout.levelCount >= 1 && layout.levelCount <= QORVSurface::kMaxLevels, "the level count is kept");
    std::vector<std::vector<uint8_t>> levels;
    // If inflation fails the run ends; otherwise every level must inflate to exactly its raw size.
    if (!QORVSurface::InflateLevels(layout, levels))
        return;
    for (uint32_t i = 0; i < layout.levelCount; ++i)
        FuzzExpect(levels[i].size() == QORVSurface::LevelAt(layout, i).rawSize, "a level inflates to its raw size");
}

std::vector<FuzzSeed> Seeds()
{
    const float uv[6] = {0.5f, 0, 0, 1, 0.5f, 0};
    auto seed = [](const std::string& name, const std::vector<std::string>& parts) {
        return FuzzSeed{name, JoinFuzzParts(parts, kPartSeparator)};
    };
    std::vector<FuzzSeed> seeds;
    seeds.push_back(seed("atlas", {fx::AtlasBody(), fx::TextureBody(0, 2, 4, uv), fx::TextureBody(0, 2, 4, uv, 2)}));
    seeds.push_back(seed("texture-cycle", {fx::AtlasBody(), fx::TextureBody(2, 1, 1, uv), fx::TextureBody(1, 1, 1, uv),
                                           fx::TextureBody(3, 1, 1, uv), fx::TextureBody(9, 1, 1, uv)}));
    // Spaces in a case name become hyphens, so a case named "no levels" gives the seed
    // "malformed-no-levels".
    for (const fx::Case& c : fx::MalformedSurfaces()) {
        std::string name = std::string("malformed-") + c.name;
        for (char& ch : name)
            ch = ch == ' ' ? '-' : ch;
        seeds.push_back(seed(name, {c.body, fx::TextureBody(0, 1, 1, uv)}));
    }
    return seeds;
}

}  // namespace

CORVANTA_FUZZ_TARGET(surface, Run, Seeds)
