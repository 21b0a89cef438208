// Image textures and dynamic textures drawn for real: what the GL texture
// shows after the image changes, and when it is rebuilt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/DIVAImageTexture.h"
#include "gfx/QORVDynamicTexture.h"
#include "rez/REZ.h"
#include "support/DeviceGlTest.h"
#include "support/GlCallRecorder.h"

namespace {

class ImageTextureTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        // A sprite prop over frame pixels 4 to 11 on both axes.
        ASSERT_EQ(Run("tex = DIVAImageTexture.new()\n"
                      "d = DIVAGfxQuad2D.new(); d:setTexture(tex)\n"
                      "p = DIVAProp.new(); p:setDeck(d); DIVARenderMgr.setRenderTable({ p })"),
                  "");
        // Kept as a raw pointer read from the Lua global tex, so the tests can inspect its dirty
        // and GPU state directly.
        texture = GlobalObject<DIVAImageTexture>("tex");
    }

    // Runs the script, then one update and one render; the RGBA word at the
    // sprite's centre.
    uint32_t FrameCentre(const std::string& script)
    {
        EXPECT_EQ(Run(script), "") << script;
        Frame();
        const auto p = ReadPixel(8, 8);
        // Bytes pack with p[0] lowest, which gives the same word layout as the image colours, so
        // kRed is 0xFF0000FF.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    static constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0xFFFF0000, kBlack = 0xFF000000;
    DIVAImageTexture* texture = nullptr;
};

// setRGBA edits only the image, so the texture keeps showing red until invalidate marks it dirty.
TEST_F(ImageTextureTest, ChangesShowOnlyAfterInvalidate)
{
    EXPECT_EQ(FrameCentre("tex:init(8, 8); tex:fillRect(0, 0, 8, 8, 1, 0, 0, 1)"), kRed);
    EXPECT_EQ(texture->dirtyState, DIVAImageTexture::DIRTY_NONE);
    const char* paintBlue = "for y = 0, 7 do for x = 0, 7 do tex:setRGBA(x, y, 0, 0, 1, 1) end end";
    EXPECT_EQ(FrameCentre(paintBlue), kRed);
    EXPECT_EQ(FrameCentre("tex:invalidate()"), kBlue);
    EXPECT_EQ(Run("local w, h = tex:getSize(); assert(w == 8 and h == 8)"), "");
}

TEST_F(ImageTextureTest, RectanglesGrowOneDirtyRegionAndTheNextBindUploadsEverything)
{
    EXPECT_EQ(FrameCentre("tex:init(8, 8); tex:fillRect(0, 0, 8, 8, 1, 0, 0, 1)"), kRed);
    // The second rectangle is given reversed, and the region grows to span both rectangles, 2 to 7
    // on each axis.
    ASSERT_EQ(Run("tex:invalidate(2, 2, 4, 4); tex:invalidate(7, 7, 6, 6)"), "");
    EXPECT_EQ(texture->dirtyState, DIVAImageTexture::DIRTY_REGION);
    EXPECT_EQ(texture->state, GpuResource::STATE_PENDING);
    const IntRect& region = texture->dirtyRegion;
    EXPECT_EQ((std::vector<int32_t>{region.xMin, region.xMax, region.yMin, region.yMax}),
              (std::vector<int32_t>{2, 7, 2, 7}));

    ASSERT_EQ(Run("tex:fillRect(0, 0, 8, 8, 0, 0, 1, 1)"), "");
    GlCallRecorder recorder;
    // The bind uploads everything at once: glTexSubImage2D's fifth and sixth arguments are the
    // width and height, both the full 8, even though the region was smaller.
    EXPECT_TRUE(texture->Activate());
    ASSERT_EQ(recorder.Count("glTexSubImage2D"), 1u);
    const GlCallRecorder::Call* upload = nullptr;
    // The count was checked to be 1, so this loop finds the only upload.
    for (const auto& call : recorder.Calls())
        if (call.name == "glTexSubImage2D")
            upload = &call;
    EXPECT_EQ(upload->args[4], 8.0) << "the whole width";
    EXPECT_EQ(upload->args[5], 8.0) << "the whole height";
    EXPECT_EQ(ReadTextureLevel(GlTextureName(texture->handle), 0, 8, 8), std::vector<uint32_t>(64, kBlue));

    // A rectangle wholly outside the image still sends the texture back.
    ASSERT_EQ(Run("tex:invalidate(20, 20, 30, 30)"), "");
    EXPECT_EQ(texture->state, GpuResource::STATE_PENDING);
    EXPECT_EQ((std::vector<int32_t>{region.xMin, region.xMax, region.yMin, region.yMax}),
              (std::vector<int32_t>{8, 8, 8, 8}));
    // Once all of it is dirty, a rectangle adds nothing.
    ASSERT_EQ(Run("tex:invalidate(); tex:invalidate(1, 1, 2, 2)"), "");
    EXPECT_EQ(texture->dirtyState, DIVAImageTexture::DIRTY_ALL);
}

TEST_F(ImageTextureTest, ATextureDrawnWithoutPixelsStaysFailedUntilReleased)
{
    // With no image the first draw fails and the sprite stays black.
    EXPECT_EQ(FrameCentre(""), kBlack);
    EXPECT_EQ(texture->state, GpuResource::STATE_FAILED);
    // Once failed, new pixels and an invalidate do not trigger another attempt.
    EXPECT_EQ(FrameCentre("tex:init(8, 8); tex:fillRect(0, 0, 8, 8, 1, 0, 0, 1); tex:invalidate()"), kBlack);
    EXPECT_EQ(texture->state, GpuResource::STATE_FAILED);
    // Only a release clears the failed state and lets the next draw build the texture.
    EXPECT_EQ(FrameCentre("tex:release(); tex:init(8, 8); tex:fillRect(0, 0, 8, 8, 1, 0, 0, 1); tex:invalidate()"),
              kRed);
    EXPECT_EQ(texture->state, GpuResource::STATE_READY);
    // Release clears the image too.
    ASSERT_EQ(Run("tex:release(); local w, h = tex:getSize(); assert(w == 0 and h == 0)"), "");
}

TEST_F(ImageTextureTest, ALuminanceDynamicTextureDrawsTheBytesItIsRefilledWith)
{
    // A 2 x 2 luminance texture needs 4 bytes; it is pushed into Lua as dyn so the deck can use
    // it.
    auto* dynamic = new QORVDynamicTexture;
    dynamic->format = TEXTURE_FMT_LUMINANCE8;
    dynamic->width = 2;
    dynamic->height = 2;
    LuaStackView view(L());
    view.PushObject(dynamic);
    lua_setglobal(L(), "dyn");
    ASSERT_EQ(Run("d:setTexture(dyn)"), "");
    EXPECT_EQ(FrameCentre(""), kBlack) << "created empty";
    ASSERT_EQ(dynamic->state, GpuResource::STATE_READY);
    // TryEvict(0) returns false, so this texture is never given up for memory.
    EXPECT_FALSE(dynamic->TryEvict(0)) << "cannot be evicted";

    const uint8_t grey[4] = {200, 200, 200, 200};
    // Three bytes are fewer than the texture needs, so the refill is ignored and the frame stays
    // black.
    dynamic->Refill(grey, 3);  // too few bytes: nothing is read
    EXPECT_EQ(FrameCentre(""), kBlack);
    dynamic->Refill(grey, 4);
    // Luminance 200, or 0xC8, shows in red, green and blue, with alpha 0xFF.
    EXPECT_EQ(FrameCentre(""), 0xFFC8C8C8u);
}

}  // namespace
