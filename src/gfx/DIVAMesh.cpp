/*
 * Draws a deck from a retained vertex buffer and an optional index buffer, using a single GL draw
 * call after cutting the element range to the data that is available. Every setter marks the
 * cached bounds dirty, and GetAllItemsBounds rebuilds them from the written vertex bytes on the
 * next request. DrawItem binds the vertices, applies the texture, pen width and dirty uniforms,
 * then issues DrawElements or DrawArrays. Script functions call these setters or write the public
 * fields directly.
 */
#include "gfx/DIVAMesh.h"

#include <algorithm>

#include "gfx/BuiltinShaders.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/gles/GlEntryPoints.h"

DIVAMesh::DIVAMesh()
{
    DeclareTypeRecord<DIVAMesh, Deck>(this);
    defaultShaderId = MESH_SHADER;
}

void DIVAMesh::MarkMeshBoundsDirty()
{
    // Both this mesh's cache and the deck's own bounds state are invalidated.
    boundsDirty_ = true;
    MarkBoundsDirty();
}

void DIVAMesh::SetVertexBuffer(DIVAVertexBuffer* buffer)
{
    vertexBuffer_.Set(buffer);
    MarkMeshBoundsDirty();
}

void DIVAMesh::SetIndexBuffer(DIVAIndexBuffer* buffer)
{
    indexBuffer_.Set(buffer);
    MarkMeshBoundsDirty();
}

void DIVAMesh::SetElementOffset(int32_t offset)
{
    elementOffset_ = offset;
    MarkMeshBoundsDirty();
}

void DIVAMesh::SetElementCount(int32_t count)
{
    elementCount_ = count;
    MarkMeshBoundsDirty();
}

DIVAMesh::Range DIVAMesh::CutRange(uint32_t whole, uint32_t available) const
{
    // An offset or count left at kUnset means from 0 and `whole` elements.
    const int64_t first = elementOffset_ == kUnset ? 0 : elementOffset_;
    const int64_t count = elementCount_ == kUnset ? int64_t(whole) : elementCount_;
    const int64_t begin = std::max<int64_t>(first, 0);
    // For example, with whole 10 and available 8: unset values give {0, 8}; offset 5 and count 10
    // give {5, 3}; offset -2 and count 5 give {0, 3}.
    const int64_t end = std::min<int64_t>(first + count, available);
    // A zero or negative count, or a range that starts past the available elements, is empty.
    if (count <= 0 || end <= begin)
        return {};
    return {uint32_t(begin), uint32_t(end - begin)};
}

// Indexed, every written vertex is bounded: the element range counts indices.
AxisAlignedBox DIVAMesh::GetAllItemsBounds()
{
    if (!boundsDirty_)
        return bounds_;
    bounds_ = AxisAlignedBox{};
    DIVAVertexBuffer* vertices = vertexBuffer_.Get();
    const DIVAVertexFormat* format = vertices ? vertices->Format() : nullptr;
    const uint32_t stride = format ? format->Stride() : 0;
    if (stride != 0 && vertices->Bytes()) {
        // A trailing partial vertex is dropped by the integer division.
        const uint32_t written = vertices->WrittenLength() / stride;
        // With indices, any written vertex may be referenced, so all of them are bounded. Without
        // indices, only the element range is.
        const Range range = indexBuffer_ ? Range{0, written} : CutRange(written, written);
        if (range.count != 0)
            format->ComputeBounds(vertices->Bytes() + size_t(range.first) * stride, size_t(range.count) * stride,
                                  bounds_);
    }
    boundsDirty_ = false;
    return bounds_;
}

// The item number, position and scale are ignored, so every item draws the same mesh.
void DIVAMesh::DrawItem(uint32_t, float, float, float, float, float, float)
{
    DIVAVertexBuffer* vertices = vertexBuffer_.Get();
    const DIVAVertexFormat* format = vertices ? vertices->Format() : nullptr;
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    if (!format || format->Stride() == 0 || vertices->WrittenLength() == 0 || !device->hasContext)
        return;
    // Only vertices from the last bless are known to be on the GPU. For example, 36 blessed bytes
    // with stride 12 give 3 vertices.
    const uint32_t blessed = vertices->BlessedLength() / format->Stride();
    DIVAIndexBuffer* indices = indexBuffer_.Get();
    // For example, without indices, 12 written vertices of which 9 are blessed, with the range
    // unset, give {0, 9}.
    const Range range = indices ? CutRange(indices->Count(), indices->Count())
                                : CutRange(vertices->WrittenLength() / format->Stride(), blessed);
    if (range.count == 0 || !vertices->BindForDraw())
        return;
    device->SetCpuTransformStages(0);
    if (BindableState* texture = Texture())
        texture->ApplyAsState();
    device->SetPenWidth(penWidth);
    device->UploadDirtyUniforms();
    if (indices) {
        // Activate performs any pending index upload. An index equal to or above the blessed
        // vertex count skips the draw. For example, a largest index of 9 with 9 blessed vertices
        // draws nothing.
        if (!indices->Activate() || indices->UploadedMaxIndex() >= blessed)
            return;
        // The element buffer is bound, so GL reads this pointer as a byte offset: first index 3
        // becomes offset 6.
        const uintptr_t byteOffset = uintptr_t(range.first) * 2;
        gl.DrawElements(primType, GLsizei(range.count), GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(byteOffset));
    } else {
        gl.DrawArrays(primType, GLint(range.first), GLsizei(range.count));
    }
    // Counted only when a draw call was actually issued.
    ++device->drawCalls;
}

// Script methods ------------------------------------------------------------------

int DIVAMesh::setVertexBuffer(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAMesh* self = ScriptSelf<DIVAMesh>(view, "U"))
        self->SetVertexBuffer(view.GetObject<DIVAVertexBuffer>(2));
    return 0;
}

int DIVAMesh::setIndexBuffer(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAMesh* self = ScriptSelf<DIVAMesh>(view, "U"))
        self->SetIndexBuffer(view.GetObject<DIVAIndexBuffer>(2));
    return 0;
}

int DIVAMesh::setPrimType(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAMesh* self = ScriptSelf<DIVAMesh>(view, "UN"))
        self->primType = view.ReadUInt32(2, 0);
    return 0;
}

int DIVAMesh::setPenWidth(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAMesh* self = ScriptSelf<DIVAMesh>(view, "UN"))
        self->penWidth = view.ReadFloat(2, 1.0f);
    return 0;
}

int DIVAMesh::setPointSize(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAMesh* self = ScriptSelf<DIVAMesh>(view, "UN"))
        self->pointSize = view.ReadFloat(2, 1.0f);
    return 0;
}

int DIVAMesh::setElementOffset(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAMesh* self = ScriptSelf<DIVAMesh>(view, "U"))
        self->SetElementOffset(view.ReadInt32(2, kUnset));
    return 0;
}

int DIVAMesh::setElementCount(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAMesh* self = ScriptSelf<DIVAMesh>(view, "U"))
        self->SetElementCount(view.ReadInt32(2, kUnset));
    return 0;
}

void DIVAMesh::PublishScriptConstants(LuaStackView& view)
{
    // These are the values setPrimType expects.
    PublishConstants(view, {
                               {"GL_POINTS", GL_POINTS},
                               {"GL_LINES", GL_LINES},
                               {"GL_LINE_LOOP", GL_LINE_LOOP},
                               {"GL_LINE_STRIP", GL_LINE_STRIP},
                               {"GL_TRIANGLES", GL_TRIANGLES},
                               {"GL_TRIANGLE_STRIP", GL_TRIANGLE_STRIP},
                               {"GL_TRIANGLE_FAN", GL_TRIANGLE_FAN},
                           });
}

void DIVAMesh::RegisterScriptMethods(LuaStackView& view)
{
    Deck::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"setVertexBuffer", &DIVAMesh::setVertexBuffer},
        {"setIndexBuffer", &DIVAMesh::setIndexBuffer},
        {"setPrimType", &DIVAMesh::setPrimType},
        {"setPenWidth", &DIVAMesh::setPenWidth},
        {"setPointSize", &DIVAMesh::setPointSize},
        {"setElementOffset", &DIVAMesh::setElementOffset},
        {"setElementCount", &DIVAMesh::setElementCount},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
