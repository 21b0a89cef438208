#pragma once
// Decks and props drawn in the headless frame (16 x 16 pixels) with the
// world, view and projection matrices at the identity, so that world space
// is clip space: one unit is 8 pixels and pixel rows count from the bottom.
// Vertices are read from the device's batch before it is flushed; pixels
// after a frame of the render table.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/DIVAGfxDevice.h"
#include "support/DeviceGlTest.h"
#include "util/Matrix4x4.h"

struct CapturedVertex {
    float x, y, z, w, u, v;
    uint32_t color;
};

class SceneDrawTest : public DeviceGlTest {
public:
    using Rgb = std::array<int, 3>;
    static constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
        kBlack{0, 0, 0};

    void SetUp() override
    {
        DeviceGlTest::SetUp();
        ResetMatrices();
    }

    void ResetMatrices()
    {
        Matrix4x4 identity;
        identity.MakeIdentity();
        for (uint32_t stage = 0; stage < MATRIX_STAGE_COUNT; ++stage)
            device->StoreVertexMatrix(stage, identity);
        device->UpdateViewFrustum();
    }

    // The vertices waiting in the batch (vertex preset 1).
    std::vector<CapturedVertex> Vertices() const
    {
        std::vector<CapturedVertex> vertices(device->BatchBytes() / DIVAGfxDevice::kQuadVertexBytes);
        for (size_t i = 0; i < vertices.size(); ++i)
            std::memcpy(&vertices[i], device->Batch() + i * DIVAGfxDevice::kQuadVertexBytes,
                        DIVAGfxDevice::kQuadVertexBytes);
        return vertices;
    }
    size_t QuadCount() const { return device->BatchBytes() / (6 * DIVAGfxDevice::kQuadVertexBytes); }
    // Corner k (0 top left, 1 top right, 2 bottom right, 3 bottom left) of
    // quad q: a quad goes into the batch as the triangles 0, 3, 2 and 0, 2, 1.
    static const CapturedVertex& Corner(const std::vector<CapturedVertex>& vertices, size_t quad, int corner)
    {
        static const int kSlot[4] = {0, 5, 2, 1};
        return vertices.at(quad * 6 + size_t(kSlot[corner]));
    }
    Rgb Pixel(int x, int y)
    {
        const std::array<uint8_t, 4> p = ReadPixel(x, y);
        return Rgb{p[0], p[1], p[2]};
    }

    void ExpectPixels(const std::string& what, std::initializer_list<std::pair<std::array<int, 2>, Rgb>> pixels)
    {
        for (const auto& [at, want] : pixels) {
            const Rgb got = Pixel(at[0], at[1]);
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(got[c] - want[c]), 2) << what << "\npixel (" << at[0] << ", " << at[1]
                                                         << ") channel " << c << ": got " << got[c]
                                                         << ", want " << want[c];
        }
    }
};
