// File textures in the headless context: PNG and JPEG files, images, data
// buffers and streams, "QTX2" containers and PVR files (support/), the file
// path's serialisation and the device's texture arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DIVADataBuffer.h"
#include "gfx/BuiltinShaders.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAImage.h"
#include "gfx/DIVATexture.h"
#include "support/GlCallRecorder.h"
#include "support/DeviceGlTest.h"
#include "support/ImageFixtures.h"
#include "support/StdoutCapture.h"
#include "support/TextureContainers.h"
#include "support/TempDir.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// Adds script helpers and a temporary folder; the working directory is saved and restored because
// one test changes it.
class DIVATextureTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        workingDirectory_ = VirtualFileSystem::Instance().GetWorkingDirectory();
    }

    void TearDown() override
    {
        // Restored before the base teardown, so a test that moved the working directory cannot
        // affect the next one.
        VirtualFileSystem::Instance().SetWorkingDirectory(workingDirectory_.c_str());
        DeviceGlTest::TearDown();
    }

    void SetGlobalBytes(const char* name, const Bytes& bytes)
    {
        // The explicit length keeps PNG and JPEG bytes intact past any zero byte; lua_pushstring
        // would stop at the first one.
        lua_pushlstring(L(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
        lua_setglobal(L(), name);
    }

    void SetGlobalText(const char* name, const std::string& text)
    {
        // Text is pushed as a C string and ends at its first zero byte.
        lua_pushstring(L(), text.c_str());
        lua_setglobal(L(), name);
    }

    template <class T>
    T* Global(const char* name)
    {
        lua_getglobal(L(), name);
        T* object = LuaStackView(L()).GetObject<T>(-1, false);
        lua_pop(L(), 1);
        return object;
    }

    // Activates quietly (creation logs message 18).
    static bool Activate(GpuTexture& texture)
    {
        bool activated = false;
        // PrintedBy runs the lambda and returns what it printed, which is dropped here.
        PrintedBy([&] { activated = texture.Activate(); });
        return activated;
    }

    // Row by row, left to right, so index y × width + x; the same order as the texel lists from
    // ReadTextureLevel it is compared with.
    static std::vector<uint32_t> Colors(const DIVAImage& image)
    {
        std::vector<uint32_t> colors;
        for (uint32_t y = 0; y < image.Height(); ++y)
            for (uint32_t x = 0; x < image.Width(); ++x)
                colors.push_back(image.GetColor(x, y));
        return colors;
    }

    // Files written here live in a folder that is removed with the fixture.
    TempDir temp;

private:
    std::string workingDirectory_;
};

TEST_F(DIVATextureTest, APathGivesItsSizeAtOnceAndIsReadAgainAfterEviction)
{
    // The last two arguments give a 5 × 3 image, the size getSize must report.
    Bytes png = EncodePng(PatternPng(6, 8, 5, 3));
    temp.WriteFile("pattern.png", std::string(png.begin(), png.end()));
    SetGlobalText("path", temp / "pattern.png");
    ASSERT_EQ(Run("tex = DIVATexture.new()"), "");
    DIVATexture* texture = Global<DIVATexture>("tex");
    GlCallRecorder recorder;
    ASSERT_EQ(Run("tex:load(path); local w, h = tex:getSize(); assert(w == 5 and h == 3, w)"), "");
    // No GL call at all: the size comes from the decoded file before any texture exists.
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(texture->state, GpuResource::STATE_PENDING);
    EXPECT_EQ(texture->debugName, temp / "pattern.png");
    // The decoded colours are kept to compare with what each upload puts into the GL texture.
    const std::vector<uint32_t> decoded = Colors(texture->Image());

    ASSERT_TRUE(Activate(*texture));
    EXPECT_EQ(texture->Image().Bitmap(), nullptr);  // the file gives it back
    EXPECT_EQ(ReadTextureLevel(GlTextureName(texture->handle), 0, 5, 3), decoded);
    // Eviction reads the file again; the next bind creates the same texture.
    PrintedBy([&] { EXPECT_TRUE(texture->TryEvict(0)); });
    EXPECT_EQ(texture->state, GpuResource::STATE_PENDING);
    EXPECT_NE(texture->Image().Bitmap(), nullptr);
    ASSERT_TRUE(Activate(*texture));
    EXPECT_EQ(ReadTextureLevel(GlTextureName(texture->handle), 0, 5, 3), decoded);

    // A released texture forgets its file.
    PrintedBy([&] { EXPECT_EQ(Run("tex:release(); local w, h = tex:getSize(); assert(w == 0 and h == 0)"), ""); });
    // After release the texture has no path and cannot be recreated, so activation fails.
    EXPECT_TRUE(texture->Path().empty());
    EXPECT_FALSE(texture->CanRecreate());
    EXPECT_FALSE(Activate(*texture));

    // A missing path or a folder: nothing, silently.
    for (const std::string& missing : {temp / "absent.png", temp.Path()}) {
        SetGlobalText("path", missing);
        std::string printed =
            PrintedBy([&] { EXPECT_EQ(Run("tex:load(path); local w, h = tex:getSize(); assert(w == 0 and h == 0)"), ""); });
        EXPECT_EQ(printed, "") << missing;
        EXPECT_EQ(texture->state, GpuResource::STATE_RELEASED) << missing;
        EXPECT_FALSE(Activate(*texture)) << missing;
    }
}

TEST_F(DIVATextureTest, EachKindOfSourceLoadsOrLeavesTheTextureAsItWas)
{
    SetGlobalBytes("png", EncodePng(PatternPng(6, 8, 4, 2)));
    SetGlobalBytes("jpeg", EncodeJpeg(FlatJpeg(3, 8, 8, 0x204080)));
    // The stream is rewound to 0 after writing, so load reads the bytes from their start.
    ASSERT_EQ(Run("function memWith(bytes) local m = DIVAMemStream.new(); m:open(); m:write(bytes); m:seek(0);"
                  " return m end"),
              "");
    // The optional second and third values are the transform and the debug name; without a name
    // the texture is named after the source's class.
    const struct {
        const char* source;
        uint32_t width, height;
        const char* name;  // null: the texture is unchanged (3 x 1, "before")
    } rows[] = {
        {"local i = DIVAImage.new(); i:init(7, 6); return i", 7, 6, "(texture from DIVAImage)"},
        {"local i = DIVAImage.new(); i:init(7, 6); return i, 0, 'named image'", 7, 6, "named image"},
        {"local b = DIVADataBuffer.new(); b:setString(png); return b", 4, 2, "(texture from DIVADataBuffer)"},
        {"local b = DIVADataBuffer.new(); b:setString(jpeg); return b, 12, 'photo'", 8, 8, "photo"},
        {"return memWith(png)", 4, 2, "(texture from DIVAStream)"},
        {"return memWith(jpeg), 12, 'streamed'", 8, 8, "streamed"},
        // Taken, but empty: the texture is released.
        {"return DIVAImage.new()", 0, 0, ""},
        {"local b = DIVADataBuffer.new(); b:setString('not an image'); return b", 0, 0, ""},
        // Not taken.
        {"return DIVAMemStream.new()", 3, 1, nullptr},
        {"return 42", 3, 1, nullptr},
        {"return DIVAGfxDevice", 3, 1, nullptr},
        {"return nil", 3, 1, nullptr},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Run(std::string("function source() ") + row.source + " end"), "") << row.source;
        // Each row starts from a fresh texture loaded from a 3 × 1 image named 'before', so a
        // source that is not taken shows up as 3 × 1 and 'before'.
        ASSERT_EQ(Run("tex = DIVATexture.new(); local i = DIVAImage.new(); i:init(3, 1); tex:load(i, 0, 'before');"
                      "tex:load(source()); width, height = tex:getSize()"),
                  "")
            << row.source;
        DIVATexture* texture = Global<DIVATexture>("tex");
        EXPECT_EQ(Run("assert(width == " + std::to_string(row.width) + " and height == " +
                      std::to_string(row.height) + ", width)"),
                  "")
            << row.source;
        EXPECT_EQ(texture->debugName, row.name ? row.name : "before") << row.source;
        // A zero width marks the rows that release the texture; all other rows must be pending and
        // activate.
        const bool loaded = row.width != 0;
        EXPECT_EQ(texture->state, loaded ? GpuResource::STATE_PENDING : GpuResource::STATE_RELEASED) << row.source;
        EXPECT_EQ(Activate(*texture), loaded) << row.source;
    }
}

TEST_F(DIVATextureTest, TexturesDrawnOnAQuadReadBackTheirColour)
{
    PngFixture rgb{2, 2, 2, 8, false, {}, {}, false};
    PngFixture indexed{2, 2, 3, 8, false, {0, 0, 0, 0}, {0xFF0000FFu}, false};
    // Kept indexed, few colours take 4 bits in the image: so in the file too.
    PngFixture indexed4 = indexed;
    indexed4.bitDepth = 4;
    // Four red pixels of three bytes each fill the 2 × 2 RGB image.
    for (int i = 0; i < 4; ++i)
        rgb.samples.insert(rgb.samples.end(), {255, 0, 0});
    DIVAImage red;
    ASSERT_TRUE(red.Init(2, 2, COLOR_FMT_RGBA_8888));
    // The reference image for the first row, filled red so every row expects the same colour.
    red.FillRect(0xFF0000FFu, 0, 0, 2, 2);
    const struct {
        const char* what;
        Bytes file;  // empty: the image
        uint32_t transform;
    } rows[] = {
        {"a red 2 x 2 image", {}, 0},
        {"an RGB PNG", EncodePng(rgb), 12},
        {"an indexed PNG as true colour", EncodePng(indexed), 12},
        {"an indexed PNG kept indexed", EncodePng(indexed4), 0},
    };
    for (const auto& row : rows) {
        DIVATexture texture;
        if (row.file.empty()) {
            texture.InitFromImage(red, row.what);
        } else {
            DIVADataBuffer buffer;
            ASSERT_TRUE(buffer.SetBytes(row.file.data(), uint32_t(row.file.size()))) << row.what;
            texture.LoadFromDataBuffer(buffer, row.transform, row.what);
            // A non-zero transform yields a true-colour image; transform 0 keeps the indexed PNG
            // indexed.
            EXPECT_EQ(texture.Image().GetPixelFormat() == PIXEL_FMT_TRUECOLOR, row.transform != 0) << row.what;
        }
        BeginFrame();
        // Creating the GL texture prints a message, so it runs quietly.
        PrintedBy([&] { EXPECT_TRUE(device->UseTexture(&texture)) << row.what; });
        // A built-in shader that outputs the texture's colour, so the centre pixel shows the texel
        // itself.
        device->UseBuiltinShader(DECK2D_TEX_ONLY_SHADER);
        FullQuad();
        device->DrawPendingVertices();
        EXPECT_EQ(ReadPixel(kSurfaceSize / 2, kSurfaceSize / 2), (std::array<uint8_t, 4>{255, 0, 0, 255}))
            << row.what;
        // The device lets go of the shader and texture before the local texture is released and
        // goes out of scope at the end of the pass.
        device->UseShader(nullptr);
        device->UnbindTextures();
        PrintedBy([&] { texture.ReleaseAll(); });
    }
}

TEST_F(DIVATextureTest, ImagesOfOtherFormatsAreConvertedAtUpload)
{
    // Each row gives a file, its transform and the pixel and colour formats the decoded image must
    // have before upload.
    const struct {
        const char* what;
        Bytes file;
        uint32_t transform;
        PixelFormat pixels;
        ColorFormat color;
    } rows[] = {
        {"RGB PNG", EncodePng(PatternPng(2, 8, 5, 4)), 12, PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGB_888},
        {"palette PNG as true colour", EncodePng(PalettePng(8, 40, false, 5, 4)), 12, PIXEL_FMT_TRUECOLOR,
         COLOR_FMT_RGB_888},
        {"palette PNG kept indexed", EncodePng(PalettePng(8, 40, true, 5, 4)), 0, PIXEL_FMT_INDEX_8,
         COLOR_FMT_RGBA_8888},
        {"16-bit RGBA PNG", EncodePng(PatternPng(6, 16, 5, 4)), 12, PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGBA_8888},
        {"grey JPEG", EncodeJpeg(FlatJpeg(1, 5, 4, 0x90)), 12, PIXEL_FMT_TRUECOLOR, COLOR_FMT_A_8},
    };
    for (const auto& row : rows) {
        DIVADataBuffer buffer;
        ASSERT_TRUE(buffer.SetBytes(row.file.data(), uint32_t(row.file.size()))) << row.what;
        DIVATexture texture;
        texture.LoadFromDataBuffer(buffer, row.transform, row.what);
        EXPECT_EQ(texture.Image().GetPixelFormat(), row.pixels) << row.what;
        EXPECT_EQ(texture.Image().GetColorFormat(), row.color) << row.what;
        const std::vector<uint32_t> decoded = Colors(texture.Image());
        const uint32_t memory = device->gpuMemory;
        ASSERT_TRUE(Activate(texture)) << row.what;
        // Every row grows GPU memory by 5 × 4 × 4 = 80 bytes: 20 pixels at four bytes each,
        // whether the image held RGB 888, A 8 or 8-bit indices.
        EXPECT_EQ(device->gpuMemory - memory, 5u * 4 * 4) << row.what;
        EXPECT_EQ(ReadTextureLevel(GlTextureName(texture.handle), 0, 5, 4), decoded) << row.what;
        PrintedBy([&] { texture.ReleaseAll(); });
    }
}

TEST_F(DIVATextureTest, AContainerCreatesEveryLevelFromAStreamAFileOrABuffer)
{
    // Three levels of one colour each: 4 × 4, 2 × 2 and 1 × 1.
    const std::vector<ContainerLevel> levels = {{4, 4, 0xFF0000FF}, {2, 2, 0xFF00FF00}, {1, 1, 0xFFFF0000}};
    const Bytes container = Qtx2(levels);
    SetGlobalBytes("container", container);
    temp.WriteFile("levels.qtx", std::string(container.begin(), container.end()));
    SetGlobalText("path", temp / "levels.qtx");
    // The same container bytes come from a memory stream, a data buffer and a file path.
    const char* loads[] = {
        "local m = DIVAMemStream.new(); m:open(); m:write(container); m:seek(0); tex:load(m)",
        "local b = DIVADataBuffer.new(); b:setString(container); tex:load(b)",
        "tex:load(path)",
    };
    for (const char* load : loads) {
        // A container reports 0 × 0 before its texture is created, unlike the PNG loads above.
        ASSERT_EQ(Run(std::string("tex = DIVATexture.new(); ") + load +
                      "; local w, h = tex:getSize(); assert(w == 0 and h == 0)"),
                  "")
            << load;
        DIVATexture* texture = Global<DIVATexture>("tex");
        EXPECT_EQ(texture->state, GpuResource::STATE_PENDING) << load;
        const uint32_t memory = device->gpuMemory;
        ASSERT_TRUE(Activate(*texture)) << load;
        EXPECT_EQ(device->gpuMemory, memory) << load;  // containers are not counted
        for (size_t i = 0; i < levels.size(); ++i) {
            const ContainerLevel& level = levels[i];
            // Level i must hold width × height texels of its one colour; level 1, for example, is
            // four texels.
            EXPECT_EQ(ReadTextureLevel(GlTextureName(texture->handle), int(i), level.width, level.height),
                      std::vector<uint32_t>(level.width * level.height, level.rgba))
                << load << ", level " << i;
        }
    }
}

TEST_F(DIVATextureTest, BrokenContainersAreRefused)
{
    const std::vector<ContainerLevel> twoLevels = {{2, 2, 0xFFFFFFFF}, {1, 1, 0xFFFFFFFF}};
    // Twenty-one single-pixel levels, the one row that is not a mutation of the good two-level
    // container.
    auto twentyOne = [] {
        std::vector<ContainerLevel> levels(21, {1, 1, 0xFFFFFFFF});
        return Qtx2(levels);
    };
    // Writes one little-endian 32-bit value at a byte offset of an otherwise good two-level
    // container.
    auto mutated = [&](size_t offset, uint32_t value) {
        Bytes bytes = Qtx2(twoLevels);
        PokeLE32(bytes, offset, value);
        return bytes;
    };
    const Bytes good = Qtx2(twoLevels);
    // Rows marked pending are taken by load and only fail when the texture is created; a declared
    // total past the bytes or a different magic is not taken, leaving the texture released.
    const struct {
        const char* what;
        Bytes bytes;
        GpuResource::State loaded;  // Pending: a container was taken, but no GL texture comes of it
    } rows[] = {
        {"21 levels", twentyOne(), GpuResource::STATE_PENDING},
        {"no levels", mutated(12, 0), GpuResource::STATE_PENDING},
        {"level table past the bytes", mutated(12, 9), GpuResource::STATE_PENDING},
        {"level data past the bytes", mutated(24 + 12 + 8, 64), GpuResource::STATE_PENDING},
        {"a level smaller than its pixels", mutated(24 + 8, 15), GpuResource::STATE_PENDING},
        {"declared total below the header", mutated(20, 12), GpuResource::STATE_PENDING},
        {"declared total past the stream", mutated(20, uint32_t(good.size() + 1)), GpuResource::STATE_RELEASED},
        {"declared total of 4 GB", mutated(20, 0xFFFFFFFF), GpuResource::STATE_RELEASED},
        {"another magic", mutated(0, 0x33585451), GpuResource::STATE_RELEASED},  // "QTX3"
    };
    for (const auto& row : rows) {
        DIVADataBuffer buffer;
        ASSERT_TRUE(buffer.SetBytes(row.bytes.data(), uint32_t(row.bytes.size()))) << row.what;
        DIVATexture texture;
        GlCallRecorder recorder;
        texture.LoadFromDataBuffer(buffer, 12, row.what);
        EXPECT_EQ(texture.state, row.loaded) << row.what;
        EXPECT_FALSE(Activate(texture)) << row.what;
        // No row ever allocates texture storage.
        EXPECT_EQ(recorder.Count("glTexStorage2D"), 0u) << row.what;
        if (row.loaded == GpuResource::STATE_PENDING) {
            // The failed creation moves the taken containers from pending to failed.
            EXPECT_EQ(texture.state, GpuResource::STATE_FAILED) << row.what;
        }
    }
}

TEST_F(DIVATextureTest, APvrFileIsSizedButNeverCreated)
{
    SetGlobalBytes("pvr", Pvr(16, 8, 32, 32));
    // Differs from the good file in one argument; the third row shows it is not taken.
    SetGlobalBytes("short", Pvr(16, 8, 31, 32));
    const Bytes file = Pvr(16, 8, 32, 32);
    temp.WriteFile("picture.pvr", std::string(file.begin(), file.end()));
    SetGlobalText("path", temp / "picture.pvr");
    const struct {
        const char* load;
        uint32_t width, height;
    } rows[] = {
        {"local m = DIVAMemStream.new(); m:open(); m:write(pvr); m:seek(0); tex:load(m)", 16, 8},
        {"tex:load(path)", 16, 8},
        {"local m = DIVAMemStream.new(); m:open(); m:write(short); m:seek(0); tex:load(m)", 0, 0},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Run(std::string("tex = DIVATexture.new(); ") + row.load + "; width, height = tex:getSize()"), "")
            << row.load;
        EXPECT_EQ(Run("assert(width == " + std::to_string(row.width) + " and height == " +
                      std::to_string(row.height) + ")"),
                  "")
            << row.load;
        DIVATexture* texture = Global<DIVATexture>("tex");
        GlCallRecorder recorder;
        EXPECT_FALSE(Activate(*texture)) << row.load;
        // A PVR texture is never made: not even a texture name is generated.
        EXPECT_EQ(recorder.Count("glGenTextures"), 0u) << row.load;
        // The sized file ends failed after the attempt; the file that was not taken stays
        // released.
        EXPECT_EQ(texture->state, row.width ? GpuResource::STATE_FAILED : GpuResource::STATE_RELEASED) << row.load;
    }
}

TEST_F(DIVATextureTest, ThePathIsSerialisedRelativeAndLoadsTheSameFile)
{
    Bytes png = EncodePng(PalettePng(8, 20, false, 3, 2));
    temp.WriteFile("art/indexed.png", std::string(png.begin(), png.end()));
    // With the working directory set to the temporary folder, the relative 'art/indexed.png'
    // resolves inside it; 0 means the change succeeded.
    ASSERT_EQ(VirtualFileSystem::Instance().SetWorkingDirectory(temp.Path().c_str()), 0);
    ASSERT_EQ(Run("tex = DIVATexture.new(); tex:load('art/indexed.png', 0)"), "");
    DIVATexture* texture = Global<DIVATexture>("tex");
    // The stored path is absolute even though the script gave a relative one.
    EXPECT_EQ(texture->Path(), temp / "art/indexed.png");
    EXPECT_EQ(texture->Image().GetPixelFormat(), PIXEL_FMT_INDEX_8);
    // Serialises a table holding the texture, then runs the document to build a second texture
    // from it.
    ASSERT_EQ(Run("document = DIVASerializer.serializeToString({ tex = tex }); copy = loadstring(document)().tex"),
              "");
    lua_getglobal(L(), "document");
    std::string document = lua_tostring(L(), -1);
    lua_pop(L(), 1);
    // The path appears relative inside a Lua long-bracket string, and the absolute folder does not
    // appear at all.
    EXPECT_NE(document.find("[==[art/indexed.png]==]"), std::string::npos) << document;
    EXPECT_EQ(document.find(temp.Path()), std::string::npos) << document;
    DIVATexture* copy = Global<DIVATexture>("copy");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, texture);
    EXPECT_EQ(copy->Path(), texture->Path());
    // The copy is loaded again from the file and waits for its first use, like any file texture.
    EXPECT_EQ(copy->state, GpuResource::STATE_PENDING);
    // Read back with the default transform: true colour.
    EXPECT_EQ(copy->Image().GetPixelFormat(), PIXEL_FMT_TRUECOLOR);
    EXPECT_EQ(Run("local w, h = copy:getSize(); assert(w == 3 and h == 2)"), "");
}

TEST_F(DIVATextureTest, AffirmTextureMakesFileTexturesOfWhatItCanLoad)
{
    Bytes png = EncodePng(PatternPng(6, 8, 4, 3));
    temp.WriteFile("affirm.png", std::string(png.begin(), png.end()));
    SetGlobalText("path", temp / "affirm.png");
    // affirmTexture turns a path into a file texture sized from the file, returns a texture
    // unchanged, wraps an image of the same size, and gives nil for a number or an empty stream.
    ASSERT_EQ(Run(R"(
        local t = DIVAGfxDevice.affirmTexture(path)
        assert(t:getClassName() == "DIVATexture")
        local w, h = t:getSize()
        assert(w == 4 and h == 3)
        assert(DIVAGfxDevice.affirmTexture(t) == t)
        local i = DIVAImage.new(); i:init(2, 5)
        local fromImage = DIVAGfxDevice.affirmTexture(i)
        assert(fromImage ~= nil and select(2, fromImage:getSize()) == 5)
        assert(DIVAGfxDevice.affirmTexture(42) == nil)
        assert(DIVAGfxDevice.affirmTexture(DIVAMemStream.new()) == nil)
    )"),
              "");
}

TEST_F(DIVATextureTest, ImageRowsBecomeATextureOfTheirOwn)
{
    DIVAImage source;
    ASSERT_TRUE(source.Init(4, 6, COLOR_FMT_RGBA_8888));
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            source.SetPixel(x, y, 0xFF000000u | y << 8 | x);
    DIVATexture texture;
    texture.InitFromImageRows(source, 2, 3, 3, "rows");
    EXPECT_EQ(texture.width, 3u);
    EXPECT_EQ(texture.height, 3u);
    EXPECT_EQ(texture.Image().GetColor(0, 0), 0xFF000200u);
    // 0xFF000402 at (2, 2) is source row 4, column 2, so result row 0 is source row 2: (0, 0)
    // reads 0xFF000200, row 2, column 0.
    EXPECT_EQ(texture.Image().GetColor(2, 2), 0xFF000402u);
    EXPECT_EQ(texture.debugName, "rows");
}

}  // namespace
