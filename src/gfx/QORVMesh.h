#pragma once
// The triangle mesh of a model resource: "QMe1" data read in place from the
// memory-mapped package, written triangle by triangle into the device's
// vertex batch at every draw. It owns no GL object: activating it binds the
// model vertex format (preset 3, 40 bytes a vertex) over the batch.
//
// Data (little-endian): "QMe1", a word not interpreted, index count N,
// vertex count M, N u32 indices (three per triangle), M vertices of f32
// x, y, u, v. Data shorter than its counts, or an index not below M, leave a
// mesh that loads but draws nothing.

#include <cstdint>

#include "gfx/GpuResource.h"
#include "util/MMapStream.h"

class QORVMesh : public GpuResource {
    DIVA_FACTORY_CLASS(QORVMesh)

    static constexpr uint32_t kVertexRecordBytes = 16;

    QORVMesh();

    bool CanRecreate() override { return true; }
    void BindGpuObject() override;
    void FreeCpuCopy() override {}
    void CreateGpuObject() override {}
    void DeleteGpuObject() override {}
    void ForgetGpuObject() override {}
    void ReloadSource() override {}
    bool HasGpuObject() override { return true; }

    // Reads the data at the stream's cursor, keeping a share of its mapping;
    // false on a short read or a wrong magic.
    bool Load(MMapStream& stream);
    // Every whole triangle into the batch (the mesh activated first): the
    // colours as RGBA floats.
    void DrawTriangles(float f, const float (&colorm)[4], const float (&colora)[4], const float (&color)[4]);

    uint32_t IndexCount() const { return indexCount_; }
    uint32_t VertexCount() const { return vertexCount_; }
    // The data are whole and every index is below the vertex count.
    bool Drawable() const { return drawable_; }

private:
    MMapStream mapping_;
    uint32_t indexCount_ = 0;
    uint32_t vertexCount_ = 0;
    const uint8_t* indices_ = nullptr;
    const uint8_t* vertices_ = nullptr;
    bool drawable_ = false;
};
