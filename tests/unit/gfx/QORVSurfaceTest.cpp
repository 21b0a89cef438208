// Package surfaces and textures: SRF1 and TEX1 entries of packages written by
// the tests, loaded through the resource manager and drawn for real.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/QORVResourceMgr.h"
#include "data/ResourcePackage.h"
#include "gfx/QORVSurface.h"
#include "gfx/QORVTexture.h"
#include "rez/REZ.h"
#include "support/DeviceGlTest.h"
#include "support/GlCallRecorder.h"
#include "support/LogCapture.h"
#include "support/StdoutCapture.h"
#include "support/SurfaceFixtures.h"
#include "support/TempDir.h"

namespace {

namespace fx = surface_fixtures;

// The text of message 18 up to the total.
std::string MemoryLine(const char* sign, uint32_t bytes)
{
    char text[64];
    // Writes "TEXTURE", the sign and the byte count right-aligned in ten columns, up to " = ", so
    // a search matches that exact amount and ignores the running total that follows.
    std::snprintf(text, sizeof text, "%10s: '%s' %10lu = ", "TEXTURE", sign, static_cast<unsigned long>(bytes));
    return text;
}

class SurfaceTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        // Every test starts with the texture package mounted at "pkg".
        Mount(fx::TexturePackage(), "pkg");
    }

    void Mount(const PackageWriter& writer, const char* mountPoint)
    {
        // The package file is written into the test's temporary directory and then mounted;
        // package is then taken from the manager's last index.
        const std::string path = dir_ / mountPoint;
        ASSERT_TRUE(writer.Write(path));
        ASSERT_TRUE(Registry<QORVResourceMgr>()->MountPackage(path.c_str(), mountPoint));
        package = Registry<QORVResourceMgr>()->Package(Registry<QORVResourceMgr>()->PackageCount() - 1);
    }

    QORVTexture* Texture(const std::string& name)
    {
        // The lookup is by the "pkg/" path; dynamic_cast gives null when the resource is missing
        // or is not a QORVTexture.
        return dynamic_cast<QORVTexture*>(package->GetResource(("pkg/" + name).c_str()));
    }

    // Draws the texture over the whole frame with the sampling program.
    void DrawFull(GpuTexture* texture)
    {
        // The texture is bound after the shader and triangle setup, and its result is checked,
        // because binding is where a texture's surface gets uploaded.
        device->UseShader(shader.Get());
        device->SetupTriangleDrawing();
        EXPECT_TRUE(device->UseTexture(texture));
        FullQuad();
        device->DrawPendingVertices();
    }

    uint32_t PixelWord(int x, int y)
    {
        const auto p = ReadPixel(x, y);
        // Packs red into the low byte through alpha into the high byte, so the word compares
        // directly with the fixture's colour constants.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    TempDir dir_;
    ResourcePackage* package = nullptr;
    // A program that samples the bound texture, built again for each test.
    StrongRef<DIVAShader> shader = MakeShader(test_glsl::kPassVertex, test_glsl::kSamplerFragment);
};

TEST_F(SurfaceTest, AtlasTexturesShareOneBindAndEachDrawsItsOwnHalf)
{
    // Both textures live in one 4 by 4 atlas surface with three levels (4, 2 and 1 wide), which is
    // also the package's ATLAS entry.
    QORVTexture* left = Texture("left");
    QORVTexture* right = Texture("right");
    ASSERT_TRUE(left && right);
    QORVSurface* atlas = left->Surface();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(right->Surface(), atlas);
    EXPECT_EQ(package->LoadedResource(fx::ATLAS), atlas);
    EXPECT_EQ(atlas->GetLayout().levelCount, 3u);
    EXPECT_EQ(atlas->width, 4u);
    EXPECT_EQ(atlas->height, 4u);

    BeginFrame();
    DrawFull(left);
    EXPECT_EQ(PixelWord(4, 8), fx::kRed);
    ASSERT_EQ(atlas->state, GpuResource::STATE_READY);
    // All three levels reached GL.
    const GLuint name = GlTextureName(atlas->handle);
    // Level 0 is read back as 4 by 4 and its fourth word checked for blue; levels 1 and 2 are all
    // green.
    EXPECT_EQ(ReadTextureLevel(name, 0, 4, 4)[3], fx::kBlue);
    EXPECT_EQ(ReadTextureLevel(name, 1, 2, 2), std::vector<uint32_t>(4, fx::kGreen));
    EXPECT_EQ(ReadTextureLevel(name, 2, 1, 1), std::vector<uint32_t>(1, fx::kGreen));
    // Binds the default framebuffer again before the next frame is begun.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);

    // The second texture of the atlas needs no bind, only its UV matrix.
    BeginFrame();
    device->UseShader(shader.Get());
    device->SetupTriangleDrawing();
    device->UseTexture(left);
    // The recorder starts after left is bound, so it counts only the calls made when switching to
    // right. Zero binds and zero unit changes show that a texture sharing the surface changes only
    // its UV matrix, whose translation element 12 shifts u by a half.
    GlCallRecorder recorder;
    EXPECT_TRUE(device->UseTexture(right));
    EXPECT_EQ(recorder.Count("glBindTexture"), 0u);
    EXPECT_EQ(recorder.Count("glActiveTexture"), 0u);
    EXPECT_EQ(device->uvUnits[0].textureMatrix.m[12], 0.5f);
    FullQuad();
    device->DrawPendingVertices();
    EXPECT_EQ(PixelWord(4, 8), fx::kBlue);
}

TEST_F(SurfaceTest, EvictingTheSurfaceGivesItsBytesBackAndTheNextDrawUploadsAgain)
{
    QORVTexture* left = Texture("left");
    ASSERT_TRUE(left && left->Surface());
    QORVSurface* atlas = left->Surface();
    // The surface's bytes are counted on the first draw, given back by TryEvict, and counted again
    // when the next draw uploads.
    const uint32_t memory = device->gpuMemory;
    BeginFrame();
    StdoutCapture capture;
    DrawFull(left);
    EXPECT_EQ(device->gpuMemory, memory + fx::kAtlasBytes);
    EXPECT_TRUE(atlas->TryEvict(0));
    EXPECT_EQ(device->gpuMemory, memory);
    // Eviction also clears texture unit 0, so the next bind cannot reuse a GL name that no longer
    // exists.
    EXPECT_EQ(device->textureUnits[0], nullptr) << "the unit forgets a texture whose surface went";
    DrawFull(left);
    const std::string log = capture.Finish();
    const size_t plus = log.find(MemoryLine("+", fx::kAtlasBytes));
    const size_t minus = log.find(MemoryLine("-", fx::kAtlasBytes));
    ASSERT_NE(plus, std::string::npos) << log;
    ASSERT_NE(minus, std::string::npos) << log;
    EXPECT_LT(plus, minus);
    // Searching again from the eviction line finds a second "+" line, the upload done by the
    // second draw.
    EXPECT_NE(log.find(MemoryLine("+", fx::kAtlasBytes), minus), std::string::npos) << log;
    EXPECT_EQ(device->gpuMemory, memory + fx::kAtlasBytes);
    EXPECT_EQ(PixelWord(4, 8), fx::kRed);
}

TEST_F(SurfaceTest, TextureRecordsGiveTheirOwnSizeAndMissingWordsReadZero)
{
    LuaStackView view(L());
    view.PushObject(Texture("left"));
    lua_setglobal(L(), "left");
    // getSize gives the texture record's own 2 by 4, not the atlas's 4 by 4.
    EXPECT_EQ(Run("local w, h = left:getSize(); assert(w == 2 and h == 4, w .. 'x' .. h)"), "");

    // The 'short' record stops partway: its width is read as 3, the missing height and UV words
    // read as zero, and it still names the atlas.
    QORVTexture* cut = Texture("short");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->width, 3u);
    EXPECT_EQ(cut->height, 0u);
    for (float value : cut->uvTransform)
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(cut->Surface(), package->LoadedResource(fx::ATLAS));
}

TEST_F(SurfaceTest, TexturesNamingNoSurfaceLoadAloneAndNeverBecomeUsable)
{
    // Each of these records names an entry that is not a surface: a blob, itself, a model, or the
    // ping and pong pair.
    const struct {
        const char* name;
        fx::Entry entry;
    } rows[] = {
        {"to_blob", fx::TO_BLOB}, {"self", fx::SELF}, {"ping", fx::PING}, {"to_model", fx::TO_MODEL},
        {"pong", fx::PONG},
    };
    std::vector<uint32_t> asked;
    for (const auto& row : rows) {
        QORVTexture* texture = Texture(row.name);
        asked.push_back(row.entry);
        ASSERT_NE(texture, nullptr) << row.name;
        EXPECT_EQ(texture->Surface(), nullptr) << row.name;
        // Only entries already asked for may be loaded, so loading a texture must not load the
        // entry it names.
        for (uint32_t i = 0; i < fx::ENTRY_COUNT; ++i) {
            if (std::find(asked.begin(), asked.end(), i) == asked.end()) {
                EXPECT_EQ(package->LoadedResource(i), nullptr) << row.name << " created entry " << i;
            }
        }
        EXPECT_FALSE(texture->Activate()) << row.name;
        EXPECT_EQ(texture->state, GpuResource::STATE_FAILED) << row.name;
        // A texture with no surface shares nothing, even with to_blob, which in the first row is
        // the same texture.
        EXPECT_FALSE(texture->SharesTextureWith(Texture("to_blob"))) << row.name;
    }
}

TEST_F(SurfaceTest, MalformedSurfacesAreRefused)
{
    PackageWriter writer;
    const std::vector<fx::Case> cases = fx::MalformedSurfaces();
    // Each malformed SRF1 body is stored under its index as a name, so entry i matches cases[i].
    for (const fx::Case& c : cases) {
        const uint32_t index = writer.AddResource("SRF1", c.body);
        writer.AddName(std::to_string(index), index);
    }
    const std::string path = dir_ / "bad";
    ASSERT_TRUE(writer.Write(path));
    // Opened as a separate package rather than mounted through the manager.
    StrongRef<ResourcePackage> bad(new ResourcePackage);
    ASSERT_TRUE(bad->Open(path.c_str(), "bad"));
    for (uint32_t i = 0; i < cases.size(); ++i) {
        LogCapture log;
        auto* surface = dynamic_cast<QORVSurface*>(bad->GetResourceByIndex(i));
        // A case either fails to load, logging exactly one line that starts with "QORVSurface", or
        // loads and then fails to activate without any upload or change to GPU memory.
        EXPECT_EQ(surface != nullptr, cases[i].loads) << cases[i].name;
        if (!surface) {
            EXPECT_EQ(log.CountStartingWith("QORVSurface"), 1u) << cases[i].name;
            continue;
        }
        const uint32_t memory = device->gpuMemory;
        GlCallRecorder recorder;
        EXPECT_FALSE(surface->Activate()) << cases[i].name;
        EXPECT_EQ(surface->state, GpuResource::STATE_FAILED) << cases[i].name;
        EXPECT_EQ(recorder.Count("glTexSubImage2D"), 0u) << cases[i].name;
        EXPECT_EQ(device->gpuMemory, memory) << cases[i].name;
    }
}

TEST_F(SurfaceTest, APropTakesAPackageTextureByName)
{
    const struct {
        const char* name;
        uint32_t rgba;
    } rows[] = {{"pkg/left", fx::kRed}, {"pkg/right", fx::kBlue}};
    ASSERT_EQ(Run("d = DIVAGfxQuad2D.new(); p = DIVAProp.new(); p:setDeck(d)\n"
                  "DIVARenderMgr.setRenderTable({ p })"),
              "");
    // p:setTexture takes a package path, returns something other than nil, and pixel (6, 8) shows
    // that texture's colour.
    for (const auto& row : rows) {
        ASSERT_EQ(Run(std::string("assert(p:setTexture('") + row.name + "') ~= nil)"), "") << row.name;
        Frame();
        EXPECT_EQ(PixelWord(6, 8), row.rgba) << row.name;
    }
}

}  // namespace
