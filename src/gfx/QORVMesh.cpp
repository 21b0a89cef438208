#include "gfx/QORVMesh.h"

#include <cstring>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/VertexFormatPresets.h"
#include "gfx/gles/GlEntryPoints.h"
#include "util/ByteOrder.h"

namespace {

constexpr char kMagic[4] = {'Q', 'M', 'e', '1'};

// A word of the stream; 0 on a short read.
uint32_t ReadWord(MMapStream& stream)
{
    uint8_t bytes[4];
    return stream.ReadBytes(bytes, 4) == 4 ? LoadLE32(bytes) : 0;
}

// `count` records of `size` bytes in place, or none when they do not all lie
// in one mapped view.
const uint8_t* MapRecords(MMapStream& stream, uint32_t count, uint32_t size)
{
    const uint64_t bytes = uint64_t(count) * size;
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    return stream.MapPointer(uint32_t(bytes));
}

// Four channels as bytes r, g, b, a in memory order.
uint32_t PackColorBytes(const float (&rgba)[4])
{
    uint8_t bytes[4];
    for (int c = 0; c < 4; ++c)
        bytes[c] = VertexColorByte(rgba[c]);
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    return word;
}

}  // namespace

QORVMesh::QORVMesh()
{
    DeclareTypeRecord<QORVMesh, GpuResource>(this);
}

void QORVMesh::BindGpuObject()
{
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    device->UseVertexFormat(Registry<VertexFormatPresets>()->Get(VERTEX_PRESET_MESH),
                            VertexSource::FromMemory(device->Batch()));
}

bool QORVMesh::Load(MMapStream& stream)
{
    char magic[4];
    if (stream.ReadBytes(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0)
        return false;
    mapping_ = stream;
    ReadWord(stream);  // a header word the mesh does not use
    indexCount_ = ReadWord(stream);
    vertexCount_ = ReadWord(stream);
    indices_ = MapRecords(stream, indexCount_, 4);
    vertices_ = MapRecords(stream, vertexCount_, kVertexRecordBytes);
    drawable_ = indices_ != nullptr && vertices_ != nullptr;
    for (uint32_t i = 0; drawable_ && i < indexCount_; ++i)
        drawable_ = LoadLE32(indices_ + size_t(i) * 4) < vertexCount_;
    return true;
}

void QORVMesh::DrawTriangles(float f, const float (&colorm)[4], const float (&colora)[4], const float (&color)[4])
{
    if (!drawable_)
        return;
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    const DIVAGfxDevice::UvUnit& unit = device->uvUnits[0];
    // Colour, f, colour multiply and colour add follow the UV.
    const uint32_t tail[4] = {PackColorBytes(color), FloatWord(f), PackColorBytes(colorm), PackColorBytes(colora)};
    const uint32_t whole = indexCount_ - indexCount_ % 3;
    for (uint32_t i = 0; i < whole; ++i) {
        if (i % 3 == 0)
            device->BeginPrimitives(GL_TRIANGLES);
        const uint8_t* vertex = vertices_ + size_t(LoadLE32(indices_ + size_t(i) * 4)) * kVertexRecordBytes;
        device->EmitVertexPosition(LoadLEFloat(vertex), LoadLEFloat(vertex + 4), 0.0f);
        float u = LoadLEFloat(vertex + 8), v = LoadLEFloat(vertex + 12);
        unit.TransformUv(u, v);
        const uint32_t uv[2] = {FloatWord(u), FloatWord(v)};
        device->EmitVertexWords(uv, 2);
        device->EmitVertexWords(tail, 4);
        if (i % 3 == 2)
            device->PrimitiveEnd();
    }
}
