#pragma once
// A test with an engine context and a headless GL ES 3 context made current,
// the engine's entry points loaded and the GL layer started. EGL start-up is
// paid per test process, so GL cases are best grouped into tables.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "support/HeadlessGl.h"

class GlTest : public EngineTest {
public:
    static constexpr uint32_t kSurfaceSize = 16;

    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(headless_.Start(kSurfaceSize, kSurfaceSize), "");
    }

    void TearDown() override
    {
        headless_.End();
        EngineTest::TearDown();
    }

    // The RGBA bytes at (x, y) of the frame buffer bound for reading.
    std::array<uint8_t, 4> ReadPixel(int x, int y)
    {
        std::array<uint8_t, 4> pixel{};
        gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

    // The texels of one level of a GL texture, row by row from GL's first
    // row, as RGBA 8888 words (red in the low byte), read through a frame
    // buffer it is attached to. The window frame buffer is bound afterwards.
    static std::vector<uint32_t> ReadTextureLevel(GLuint texture, int level, uint32_t width, uint32_t height);

    // The GL name behind a texture handle of the GL layer, or 0.
    static GLuint GlTextureName(GlesHandle handle)
    {
        const TextureSlot* slot = QORVGL_GLES::FindTexture(handle);
        return slot ? slot->texture : 0;
    }

    HeadlessGl headless_;
};
