/*
 * Keeps 16-bit vertex indices in a CPU array and puts them into a GL element buffer when the GPU
 * object is created, which also records the largest index uploaded. Scripts reserve, fill and
 * release the indices. Reserve calls ReleaseAll, zeroes the new indices and sets the state to
 * pending.
 */
#include "gfx/DIVAIndexBuffer.h"

#include <algorithm>
#include <cstring>

#include "gfx/DIVAVertexBuffer.h"
#include "gfx/gles/GlEntryPoints.h"
#include "util/ByteOrder.h"

DIVAIndexBuffer::DIVAIndexBuffer()
{
    DeclareTypeRecord<DIVAIndexBuffer, GpuResource>(this);
}

DIVAIndexBuffer::~DIVAIndexBuffer()
{
    ReleaseAll();
}

void DIVAIndexBuffer::BindGpuObject()
{
    if (glBuffer_ != 0)
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, glBuffer_);
}

void DIVAIndexBuffer::CreateGpuObject()
{
    // No indices (never reserved, a refused count, or a freed CPU copy) means no GL buffer is
    // made.
    if (indices_.Empty())
        return;
    gl.GenBuffers(1, &glBuffer_);
    if (glBuffer_ == 0)
        return;
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, glBuffer_);
    // Each index is a uint16_t, so the byte size is count_ x 2.
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count_) * 2, indices_.Data(), GL_STATIC_DRAW);
    // For example, indices {0, 5, 2} record 5. Meshes compare this against their blessed vertex
    // count before drawing.
    uploadedMax_ = *std::max_element(indices_.begin(), indices_.end());
}

void DIVAIndexBuffer::DeleteGpuObject()
{
    // The entry point itself is tested, so deletion is skipped when it is not loaded. The handle
    // is zeroed either way.
    if (glBuffer_ != 0 && gl.DeleteBuffers)
        gl.DeleteBuffers(1, &glBuffer_);
    glBuffer_ = 0;
}

void DIVAIndexBuffer::Reserve(double count)
{
    ReleaseAll();
    count_ = 0;
    uint32_t bytes = 0;
    // count_ is taken from the array that was built, not from the requested count, so a refused
    // request leaves it 0.
    if (ScriptBlockBytes(count, 2, bytes) && bytes != 0 && indices_.InitWithin32Bits(bytes / 2)) {
        count_ = indices_.Count();
        // Unset positions start at vertex 0.
        std::memset(indices_.Data(), 0, bytes);
    }
    state = STATE_PENDING;
}

void DIVAIndexBuffer::SetIndex(double position, double vertex)
{
    // The negated test also rejects NaN. For example, with count 4, positions 1 up to just below 5
    // are accepted and 4.5 truncates to slot 3.
    if (!(position >= 1) || position >= double(count_) + 1 || indices_.Empty())
        return;
    // Script vertex numbers are 1-based, so vertex 1 is stored as index 0.
    indices_[uint32_t(position) - 1] = uint16_t(TruncateToU64Bits(vertex) - 1);
}

// Script methods ------------------------------------------------------------------

int DIVAIndexBuffer::release(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAIndexBuffer* self = ScriptSelf<DIVAIndexBuffer>(view, "U"))
        self->ReleaseAll();
    return 0;
}

int DIVAIndexBuffer::reserve(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAIndexBuffer* self = ScriptSelf<DIVAIndexBuffer>(view, "UN"))
        self->Reserve(view.ReadDouble(2, 0));
    return 0;
}

int DIVAIndexBuffer::setIndex(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAIndexBuffer* self = ScriptSelf<DIVAIndexBuffer>(view, "UNN"))
        self->SetIndex(view.ReadDouble(2, 1), view.ReadDouble(3, 1));
    return 0;
}

// No getAge or softRelease: the resource methods are not the buffer's.
void DIVAIndexBuffer::RegisterScriptMethods(LuaStackView& view)
{
    // The inherited methods are registered first, then these are added to the same table.
    DIVALuaObject::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"release", &DIVAIndexBuffer::release},
        {"reserve", &DIVAIndexBuffer::reserve},
        {"setIndex", &DIVAIndexBuffer::setIndex},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
