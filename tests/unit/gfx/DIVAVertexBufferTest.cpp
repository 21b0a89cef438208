// Vertex and index buffers filled by scripts, read back natively; uploads
// seen through the GL call recorder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/DIVAIndexBuffer.h"
#include "gfx/DIVAVertexBuffer.h"
#include "support/DeviceGlTest.h"
#include "support/GlCallRecorder.h"

namespace {

// A 28-byte format: four floats of position, two of UV, four colour bytes.
constexpr const char* kFormat28 =
    "fmt = DIVAVertexFormat.new()\n"
    "fmt:declareCoord(1, DIVAVertexFormat.GL_FLOAT, 4)\n"
    "fmt:declareUV(2, DIVAVertexFormat.GL_FLOAT, 2)\n"
    "fmt:declareColor(3, DIVAVertexFormat.GL_UNSIGNED_BYTE)\n";

// Copies the bytes written so far; a buffer without storage gives an empty list.
std::vector<uint8_t> Written(const DIVAVertexBuffer& buffer)
{
    const uint8_t* bytes = buffer.Bytes();
    return bytes ? std::vector<uint8_t>(bytes, bytes + buffer.WrittenLength()) : std::vector<uint8_t>{};
}

// Copies each float's in-memory bytes, the layout the buffer is expected to hold for writeFloat.
std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes;
    for (float v : values) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    return bytes;
}

}  // namespace

class VertexBufferTest : public DeviceGlTest {};

TEST_F(VertexBufferTest, WritesLandLittleEndianAndAreCutAtTheReservedSize)
{
    // Each case gives a script, the bytes it must leave written and the capacity it must leave
    // reserved.
    const struct {
        const char* script;
        std::vector<uint8_t> bytes;
        uint32_t capacity;
    } cases[] = {
        {"vb:reserve(8); vb:writeFloat(1, 2, 3)", FloatBytes({1.0f, 2.0f}), 8},
        {"vb:reserve(4); vb:writeColor32(1, 0.5, 0, 1)", {0xFF, 0x7F, 0x00, 0xFF}, 4},
        {"vb:reserve(8); vb:writeColor32(); vb:writeColor32(2, -1, 1/0, 0/0)", {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0, 0}, 8},
        {"vb:reserve(2); vb:writeInt16(70000)", {0x70, 0x11}, 2},
        {"vb:reserve(8); vb:writeInt32(2^40 + 5, -2)", {0x05, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}, 8},
        {"vb:reserve(8); vb:writeInt8(1/0, -1/0, 0/0, 2^64, -1, 255.9, 'x', 2^63)", {0, 0, 0, 0, 0xFF, 0xFF, 0, 0}, 8},
        {"vb:reserve(4); vb:writeFloat('x')", FloatBytes({0.0f}), 4},
        {"vb:reserve(8); vb:writeInt32(1, 2); vb:reset(); vb:writeInt8(9)", {9}, 8},
        {"vb:reserve(8); vb:writeInt32(1); vb:release(); vb:writeInt8(9)", {}, 0},
        {"vb:reserve(8); vb:writeInt32(1); vb:reserve(0); vb:writeInt8(9)", {}, 0},
        {"vb:reserve(-1); vb:writeInt8(9)", {}, 0},
        {"vb:reserve(2^40); vb:writeInt8(9)", {}, 0},
        {"vb:reserve(0/0); vb:writeInt8(9)", {}, 0},
        {"vb:reserveVerts(4)", {}, 0},
        {"vb:setFormat(fmt); vb:reserveVerts(4)", {}, 112},
        {"vb:setFormat(fmt); vb:reserveVerts(2^31); vb:writeInt8(9)", {}, 0},
        {"vb:setFormat(fmt); vb:reserveVerts(-4); vb:writeInt8(9)", {}, 0},
        {"vb:reserve(4); vb:setFormat(fmt); vb:setFormat(); vb:reserveVerts(100); vb:writeInt8(7)", {7}, 4},
    };
    for (const auto& c : cases) {
        // Each case gets a new buffer, with the 28-byte format declared beforehand as fmt.
        ASSERT_EQ(Run(std::string(kFormat28) + "vb = DIVAVertexBuffer.new()\n" + c.script), "") << c.script;
        DIVAVertexBuffer* vb = GlobalObject<DIVAVertexBuffer>("vb");
        ASSERT_NE(vb, nullptr);
        EXPECT_EQ(Written(*vb), c.bytes) << c.script;
        EXPECT_EQ(vb->Capacity(), c.capacity) << c.script;
    }
}

TEST_F(VertexBufferTest, BlessUploadsWhatWasWrittenSinceTheLastResetAndKeepsTheArrayBinding)
{
    // Another buffer is bound to GL_ARRAY_BUFFER first, so the checks below can see that bless
    // puts that binding back.
    GLuint other = 0;
    gl.GenBuffers(1, &other);
    gl.BindBuffer(GL_ARRAY_BUFFER, other);
    GlCallRecorder recorder;
    ASSERT_EQ(Run("vb = DIVAVertexBuffer.new(); vb:reserve(40)\n"
                  "for i = 1, 10 do vb:writeInt32(i) end\n"
                  "vb:reset(); vb:writeFloat(1, 2); vb:bless()"),
              "");
    DIVAVertexBuffer* vb = GlobalObject<DIVAVertexBuffer>("vb");
    ASSERT_EQ(recorder.Count("glBufferData"), 1u);
    // Ten int32 values (40 bytes) are written, then a reset and two floats, so only those 8 bytes
    // are uploaded; argument 1 of glBufferData is the size.
    EXPECT_EQ(recorder.CountWith("glBufferData", 1, 8), 1u) << "only the 8 bytes written after the reset";
    EXPECT_EQ(vb->BlessedLength(), 8u);
    GLint bound = 0;
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), other);

    // A second bless replaces the GL buffer at once.
    const uint32_t first = vb->GlBuffer();
    ASSERT_EQ(Run("vb:writeFloat(3); vb:bless()"), "");
    // The previous GL buffer is deleted by the second bless; argument 0 of glDeleteBuffers is the
    // count, 1.
    EXPECT_EQ(recorder.CountWith("glDeleteBuffers", 0, 1), 1u);
    EXPECT_NE(vb->GlBuffer(), 0u);
    // There was no reset in between, so the blessed length is 8 + 4 = 12 bytes.
    EXPECT_EQ(vb->BlessedLength(), 12u);
    EXPECT_NE(first, 0u);
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), other);
    // Deletes the helper buffer so nothing from this test stays bound or allocated.
    gl.DeleteBuffers(1, &other);
}

TEST_F(VertexBufferTest, IndexStorageStartsZeroedAndSetIndexStoresInRangeOnly)
{
    // setIndex takes a 1-based position and stores value − 1 in 16 bits: 5 becomes 4, 0 wraps to
    // 0xFFFF, 70000 becomes 69999 − 65536 = 4463.
    const struct {
        const char* script;
        std::vector<uint16_t> indices;
    } cases[] = {
        {"ib:reserve(3)", {0, 0, 0}},
        {"ib:reserve(3); ib:setIndex(1, 1); ib:setIndex(3, 70000)", {0, 0, 4463}},
        {"ib:reserve(3); ib:setIndex(2, 5); ib:setIndex(0, 5); ib:setIndex(4, 5); ib:setIndex(-1, 5)", {0, 4, 0}},
        {"ib:reserve(3); ib:setIndex(1, 0); ib:setIndex(0/0, 2)", {0xFFFF, 0, 0}},
        {"ib:reserve(3); ib:setIndex(2, 2); ib:reserve(2)", {0, 0}},
        {"ib:reserve(-1); ib:setIndex(1, 5)", {}},
        {"ib:reserve(2^31); ib:setIndex(1, 5)", {}},
        {"ib:reserve(3); ib:release(); ib:setIndex(1, 5)", {}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(std::string("ib = DIVAIndexBuffer.new()\n") + c.script), "") << c.script;
        DIVAIndexBuffer* ib = GlobalObject<DIVAIndexBuffer>("ib");
        ASSERT_NE(ib, nullptr);
        const uint16_t* indices = ib->Indices();
        std::vector<uint16_t> got;
        // A buffer without storage has no index pointer and reads back as an empty list.
        if (indices)
            got.assign(indices, indices + ib->Count());
        EXPECT_EQ(got, c.indices) << c.script;
    }
    ASSERT_EQ(Run("ib = DIVAIndexBuffer.new(); ib:reserve(2^31)"), "");
    // 2^31 16-bit indices would need 4 GB, so the reserve leaves no storage at all.
    EXPECT_EQ(GlobalObject<DIVAIndexBuffer>("ib")->Count(), 0u) << "4 GB of indices are refused";
    // Index buffers lack the getAge and softRelease methods that shaders have.
    EXPECT_EQ(Run("assert(DIVAIndexBuffer.new().getAge == nil and DIVAIndexBuffer.new().softRelease == nil)"), "");
}
