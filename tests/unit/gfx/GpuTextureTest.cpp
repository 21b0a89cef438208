// The texture base in the headless context: life cycle, memory accounting
// with message 18, uploads of every image format, and sampler codes that
// reach GL only when the GL layer binds the texture.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/DIVAFrameBuffer.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAImage.h"
#include "gfx/DIVATexture.h"
#include "support/GlCallRecorder.h"
#include "support/DeviceGlTest.h"
#include "support/StdoutCapture.h"

namespace {

class GpuTextureTest : public DeviceGlTest {
public:
    // A texture bound to the Lua global `name`, which owns it.
    DIVATexture* ScriptTexture(const char* name)
    {
        // The object is created with new and handed to Lua, so the test must not delete it; the
        // returned pointer stays usable while the global holds it.
        auto* texture = new DIVATexture;
        LuaStackView view(L());
        view.PushObject(texture);
        lua_setglobal(L(), name);
        return texture;
    }
};

// An image of the given formats whose pixel (x, y) has colour 0xFF000000 +
// a few bits of x and y, through the palette for indexed images.
void FillImage(DIVAImage& image, uint32_t width, uint32_t height, ColorFormat color, PixelFormat pixels)
{
    ASSERT_TRUE(image.Init(width, height, color, pixels));
    // Indexed images get a 16-entry palette first. Pixel indices (x + 3y) % 16 then stay inside
    // it, even for 4-bit indices: for example, (2, 1) gives 5.
    const bool indexed = pixels != PIXEL_FMT_TRUECOLOR;
    // Entry i has red i × 16 in the low byte and blue 255 − i × 16 in bits 16 to 23, so no two
    // entries match.
    for (uint32_t i = 0; indexed && i < 16; ++i)
        image.SetPaletteColor(i, 0xFF000000u | (i * 16) | (255 - i * 16) << 16);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Truecolour pixels get red x × 40, green y × 40 and blue 0x80. For the sizes used
            // here, both x and y are at most 4, so each channel stays at or below 160, inside a
            // byte. ColorFromRGBA32 then converts the value to the image's format.
            const uint32_t rgba = 0xFF000000u | (x * 40) | (y * 40) << 8 | 0x80 << 16;
            image.SetPixel(x, y, indexed ? (x + 3 * y) % 16 : ColorFromRGBA32(rgba, color));
        }
}

// A texture that was never activated holds no GL object, so its release logs a zero byte count,
// makes no GL call and leaves the device's counter alone.
TEST_F(GpuTextureTest, ANewTextureIsPendingAndItsReleaseCountsNothing)
{
    DIVATexture* texture = ScriptTexture("tex");
    EXPECT_EQ(texture->state, GpuResource::STATE_PENDING);
    EXPECT_EQ(Run("local w, h = tex:getSize(); assert(w == 0 and h == 0)"), "");
    const uint32_t memory = device->gpuMemory;
    GlCallRecorder recorder;
    std::string log = PrintedBy([&] { EXPECT_EQ(Run("tex:release()"), ""); });
    EXPECT_NE(log.find("   TEXTURE: '-'          0 = "), std::string::npos) << log;
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(texture->state, GpuResource::STATE_RELEASED);
    EXPECT_EQ(device->gpuMemory, memory);
}

// A 3 × 5 RGBA 8888 image is 15 pixels of 4 bytes, or 60 bytes; Activate adds these to gpuMemory
// and logs them as a '+' line with the texture's name.
TEST_F(GpuTextureTest, TheCounterGetsBackExactlyWhatCreationAdded)
{
    DIVAImage image;
    FillImage(image, 3, 5, COLOR_FMT_RGBA_8888, PIXEL_FMT_TRUECOLOR);
    const uint32_t memory = device->gpuMemory;
    auto texture = std::make_unique<DIVATexture>();
    texture->InitFromImage(image, "three by five");
    bool activated = false;
    std::string log = PrintedBy([&] { activated = texture->Activate(); });
    ASSERT_TRUE(activated);
    EXPECT_EQ(texture->byteSize, 60u);
    EXPECT_EQ(device->gpuMemory, memory + 60);
    EXPECT_NE(log.find("   TEXTURE: '+'         60 =   0.00MB < three by five"), std::string::npos) << log;

    log = PrintedBy([&] {
        texture->ReleaseAll();
        texture->ReleaseAll();  // a second release has nothing to give back
    });
    // After two releases the counter is back where it started, so only the first release gave
    // anything back.
    EXPECT_EQ(device->gpuMemory, memory);
    EXPECT_NE(log.find("'-'         60 ="), std::string::npos) << log;
    EXPECT_NE(log.find("'-'          0 ="), std::string::npos) << log;

    // Destruction gives back a live texture's bytes.
    texture->InitFromImage(image, "again");
    PrintedBy([&] { activated = texture->Activate(); });
    ASSERT_TRUE(activated);
    EXPECT_EQ(device->gpuMemory, memory + 60);
    // Resetting the unique_ptr runs the destructor, which logs the release under the second name.
    log = PrintedBy([&] { texture.reset(); });
    EXPECT_EQ(device->gpuMemory, memory);
    EXPECT_NE(log.find("'-'         60 =   0.00MB < again"), std::string::npos) << log;
}

// Whatever the source colour or pixel format, the upload costs width × height × 4 bytes (5 × 3 × 4
// = 60), and every texel read back equals the image's GetColor at that pixel.
TEST_F(GpuTextureTest, EveryImageFormatIsUploadedAsFourBytesPerPixel)
{
    const struct {
        const char* what;
        ColorFormat color;
        PixelFormat pixels;
    } rows[] = {
        {"RGBA 8888", COLOR_FMT_RGBA_8888, PIXEL_FMT_TRUECOLOR},
        {"RGB 888", COLOR_FMT_RGB_888, PIXEL_FMT_TRUECOLOR},
        {"RGB 565", COLOR_FMT_RGB_565, PIXEL_FMT_TRUECOLOR},
        {"RGBA 4444", COLOR_FMT_RGBA_4444, PIXEL_FMT_TRUECOLOR},
        {"A 8", COLOR_FMT_A_8, PIXEL_FMT_TRUECOLOR},
        {"8-bit index", COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_8},
        {"4-bit index, RGB palette", COLOR_FMT_RGB_888, PIXEL_FMT_INDEX_4},
    };
    for (const auto& row : rows) {
        DIVAImage image;
        FillImage(image, 5, 3, row.color, row.pixels);
        const uint32_t memory = device->gpuMemory;
        DIVATexture texture;
        texture.InitFromImage(image, row.what);
        bool activated = false;
        PrintedBy([&] { activated = texture.Activate(); });
        ASSERT_TRUE(activated) << row.what;
        EXPECT_EQ(device->gpuMemory - memory, 5u * 3 * 4) << row.what;
        // Reads level 0 of the GL texture behind the handle, row by row, so texel (x, y) sits at y
        // × 5 + x.
        std::vector<uint32_t> texels = ReadTextureLevel(GlTextureName(texture.handle), 0, 5, 3);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 5; ++x)
                EXPECT_EQ(texels[y * 5 + x], image.GetColor(x, y)) << row.what << " at " << x << ", " << y;
        // Released inside each iteration, so the next row's memory snapshot starts from the same
        // counter.
        PrintedBy([&] { texture.ReleaseAll(); });
    }
}

// Sampler settings on the texture are only recorded until a bind. The bind then sends
// glTexParameteri calls for the codes that the GL layer's slot marks dirty.
TEST_F(GpuTextureTest, SamplerCodesReachGlOnlyThroughABind)
{
    DIVAImage image;
    FillImage(image, 2, 2, COLOR_FMT_RGBA_8888, PIXEL_FMT_TRUECOLOR);
    DIVATexture* texture = ScriptTexture("tex");
    texture->InitFromImage(image, "sampled");
    // Before creation the codes are only recorded.
    ASSERT_EQ(Run("tex:setFilter(DIVATexture.MinFilterNearest, DIVATexture.MagFilterLinear)"), "");
    EXPECT_EQ(texture->minFilter, 1u);
    EXPECT_EQ(texture->magFilter, 2u);
    // The codes in place at Activate are linear minification and nearest magnification, which the
    // first rows set again.
    ASSERT_EQ(Run("tex:setFilter(DIVATexture.MinFilterLinear, DIVATexture.MagFilterNearest)"), "");
    bool activated = false;
    PrintedBy([&] { activated = texture->Activate(); });
    ASSERT_TRUE(activated);
    // The slot is looked up again on every call, so each check sees the GL layer's current record
    // for the handle.
    auto sampler = [&] { return QORVGL_GLES::FindTexture(texture->handle)->sampler; };

    const struct {
        const char* code;
        uint32_t dirty;
        // glTexParameteri calls at the next bind: parameter, value.
        std::vector<std::pair<GLenum, GLint>> atBind;
    } rows[] = {
        // The recorded defaults: GL keeps its own for a new texture.
        {"tex:setWrap(false)", 0, {}},
        {"tex:setFilter(DIVATexture.MinFilterLinear, DIVATexture.MagFilterNearest)", 0, {}},
        {"tex:setWrap(true); tex:setWrap(false)", SAMPLER_DIRTY_WRAP_S | SAMPLER_DIRTY_WRAP_T,
         {{GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE}, {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}}},
        {"tex:setWrap(true)", SAMPLER_DIRTY_WRAP_S | SAMPLER_DIRTY_WRAP_T,
         {{GL_TEXTURE_WRAP_S, GL_REPEAT}, {GL_TEXTURE_WRAP_T, GL_REPEAT}}},
        {"tex:setFilter(DIVATexture.MinFilterLinearMipmapLinear, DIVATexture.MagFilterLinear)",
         SAMPLER_DIRTY_MIN_FILTER | SAMPLER_DIRTY_MAG_FILTER,
         {{GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR}, {GL_TEXTURE_MAG_FILTER, GL_LINEAR}}},
        // Only the code that differs from the GL layer's record is sent.
        {"tex:setFilter(DIVATexture.MinFilterNearest, DIVATexture.MagFilterLinear)", SAMPLER_DIRTY_MIN_FILTER,
         {{GL_TEXTURE_MIN_FILTER, GL_NEAREST}}},
    };
    // Setting a code makes no GL call and only marks dirty bits; a bind sends each dirty parameter
    // once and clears the bits. Turning wrap on and back off still leaves both bits set, and the
    // bind then sends the current value, clamp to edge.
    for (const auto& row : rows) {
        GlCallRecorder recorder;
        ASSERT_EQ(Run(row.code), "") << row.code;
        EXPECT_TRUE(recorder.Calls().empty()) << row.code;
        EXPECT_EQ(sampler().dirty, row.dirty) << row.code;
        texture->BindGpuObject();
        std::vector<std::pair<GLenum, GLint>> sent;
        for (const auto& call : recorder.Calls())
            if (call.name == "glTexParameteri")
                sent.emplace_back(GLenum(call.args[1]), GLint(call.args[2]));
        EXPECT_EQ(sent, row.atBind) << row.code;
        EXPECT_EQ(sampler().dirty, 0u) << row.code;
    }
    // The Lua constants keep these fixed numbers.
    ASSERT_EQ(Run("assert(DIVATexture.TF_R8G8B8A8 == 17 and DIVATexture.TF_BC3 == 36 and "
                  "DIVATexture.MinFilterLinearMipmapNearest == 5 and DIVATexture.MagFilterNearest == 1)"),
              "");
}

// A frame buffer with a real render target: its sampler lives in the render
// target's slot.
class TargetFrameBuffer : public DIVAFrameBuffer {
public:
    // The handle names a render target of the surface's size rather than a texture.
    void CreateGpuObject() override
    {
        handle = QORVGL_GLES::CreateRenderTarget(RTF_R8G8B8A8, GlTest::kSurfaceSize, GlTest::kSurfaceSize, 0);
    }
};

// Filter and wrap calls land in the render target's slot, and no texture slot exists for the
// handle. WRAP_REPEAT is stored as wrapS 1, and filter codes 1 and 2 are kept as given.
TEST_F(GpuTextureTest, AFrameBufferKeepsItsSamplerInTheRenderTargetSlot)
{
    TargetFrameBuffer target;
    ASSERT_TRUE(target.Activate());
    target.SetFilter(1, 2);
    target.SetWrap(GpuTexture::WRAP_REPEAT);
    const RenderTargetSlot* slot = QORVGL_GLES::FindRenderTarget(target.handle);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->sampler.minFilter, 1u);
    EXPECT_EQ(slot->sampler.magFilter, 2u);
    EXPECT_EQ(slot->sampler.wrapS, 1u);
    EXPECT_EQ(QORVGL_GLES::FindTexture(target.handle), nullptr);
}

}  // namespace
