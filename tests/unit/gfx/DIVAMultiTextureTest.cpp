// Multi textures: their entries, and how the device binds them on
// consecutive units.

#include <gtest/gtest.h>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAMultiTexture.h"
#include "rez/REZ.h"
#include "support/DeviceGlTest.h"
#include "support/GlCallRecorder.h"

namespace {

class MultiTextureTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        SetGlobalObject("red", new SolidTexture(0xFF0000FF));
        SetGlobalObject("blue", new SolidTexture(0xFFFF0000));
        ASSERT_EQ(Run("multi = DIVAMultiTexture.new()"), "");
        multi = GlobalObject<DIVAMultiTexture>("multi");
        red = GlobalObject<GpuTexture>("red");
        blue = GlobalObject<GpuTexture>("blue");
    }

    DIVAMultiTexture* multi = nullptr;
    GpuTexture* red = nullptr;
    GpuTexture* blue = nullptr;
};

TEST_F(MultiTextureTest, EntriesAreSetOnlyInsideTheReservedCount)
{
    ASSERT_EQ(Run("multi:reserve(3) multi:setTexture(2, red) multi:setTexture(4, blue) multi:setTexture(0, blue)"),
              "");
    ASSERT_EQ(multi->Count(), 3u);
    EXPECT_EQ(multi->Texture(0), nullptr);
    EXPECT_EQ(multi->Texture(1), red);
    EXPECT_EQ(multi->Texture(2), nullptr);

    // Another multi texture resolves to no texture: the entry is emptied.
    ASSERT_EQ(Run("multi:setTexture(2, multi)"), "");
    EXPECT_EQ(multi->Texture(1), nullptr);
    // A missing texture leaves the entry as it was.
    ASSERT_EQ(Run("multi:setTexture(1, blue) multi:setTexture(1)"), "");
    EXPECT_EQ(multi->Texture(0), blue);

    // The entries are held: the globals can go.
    WeakObjectRef held(blue);
    ASSERT_EQ(Run("blue = nil collectgarbage() collectgarbage()"), "");
    EXPECT_TRUE(held.IsValid());
    EXPECT_EQ(multi->Texture(0), blue);

    // Reserving again releases the entries; a count whose bytes pass 32 bits
    // is refused before anything is allocated.
    ASSERT_EQ(Run("multi:reserve(2)"), "");
    EXPECT_EQ(multi->Count(), 2u);
    EXPECT_EQ(multi->Texture(0), nullptr);
    EXPECT_FALSE(multi->Reserve(0x40000000u));
    EXPECT_EQ(multi->Count(), 0u);
}

TEST_F(MultiTextureTest, EntriesBindOnConsecutiveUnitsUpToTheFirstEmptyOne)
{
    ASSERT_EQ(Run("multi:reserve(3) multi:setTexture(1, red) multi:setTexture(2, blue)"), "");
    GlCallRecorder recorder;
    EXPECT_TRUE(multi->ApplyAsState());
    EXPECT_EQ(device->boundUnits, 2u);
    EXPECT_EQ(device->textureUnits[0], red);
    EXPECT_EQ(device->textureUnits[1], blue);
    EXPECT_EQ(recorder.CountWith("glActiveTexture", 0, GL_TEXTURE0), 1u);
    EXPECT_EQ(recorder.CountWith("glActiveTexture", 0, GL_TEXTURE1), 1u);
    EXPECT_EQ(red->state, GpuResource::STATE_READY);
    EXPECT_EQ(blue->state, GpuResource::STATE_READY);

    // An empty first entry binds nothing and unbinds every unit.
    ASSERT_EQ(Run("multi:reserve(3) multi:setTexture(2, red)"), "");
    recorder.Clear();
    EXPECT_TRUE(multi->ApplyAsState());
    EXPECT_EQ(device->boundUnits, 0u);
    EXPECT_EQ(device->textureUnits[0], nullptr);
    EXPECT_EQ(device->textureUnits[1], nullptr);
    EXPECT_EQ(recorder.CountWith("glBindTexture", 1, 0), 2u);
}

TEST_F(MultiTextureTest, ScriptsHandItOverWhereATextureIsTaken)
{
    ASSERT_EQ(Run("multi:reserve(2) multi:setTexture(1, red) multi:setTexture(2, blue)\n"
                  "assert(DIVAGfxDevice.affirmTexture(multi) == multi)\n"
                  "prop = DIVAProp.new()\n"
                  "assert(prop:setTexture(multi) == multi)\n"
                  "deck = DIVAGfxQuad2D.new()\n"
                  "assert(deck:setTexture(multi) == multi)\n"
                  "prop:setDeck(DIVAGfxQuad2D.new()); DIVARenderMgr.setRenderTable({ prop })"),
              "");
    // A prop drawing with it binds both entries.
    REZRender();
    EXPECT_EQ(device->boundUnits, 2u);
    EXPECT_EQ(device->textureUnits[0], red);
    EXPECT_EQ(device->textureUnits[1], blue);
}

}  // namespace
