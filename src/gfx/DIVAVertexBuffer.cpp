/*
 * Builds vertex data on the CPU from script writes and uploads it into a GL array buffer for
 * drawing. Reserve and ReserveVerts allocate a byte block and open a write stream over it, and the
 * write methods append little-endian values through that stream. Bless copies what was written
 * into a new GL buffer, and BindForDraw hands that buffer and the format to the device. Reset
 * rewinds the stream over the same block. Release drops the CPU side and the format but keeps any
 * GL buffer until the next Bless or destruction.
 */
#include "gfx/DIVAVertexBuffer.h"

#include "gfx/DIVAGfxDevice.h"
#include "gfx/gles/GlEntryPoints.h"
#include "util/ByteOrder.h"

// Converts a script count into a byte size, refusing NaN, negatives, counts of 2^32 or more, and
// products past 32 bits; on refusal bytes is 0. For example, 1000 vertices of stride 24 give 24000
// bytes, while 200000000 of stride 24 exceed 2^32 and fail.
bool ScriptBlockBytes(double count, uint32_t elementSize, uint32_t& bytes)
{
    bytes = 0;
    // !(count >= 0) is also true for NaN, which a plain count < 0 would let through.
    if (!(count >= 0) || count >= 4294967296.0)
        return false;
    // The product is taken in 64 bits, where two factors below 2^32 cannot wrap.
    const uint64_t total = TruncateToU64Bits(count) * uint64_t(elementSize);
    if (total > 0xFFFFFFFFu)
        return false;
    bytes = uint32_t(total);
    return true;
}

DIVAVertexBuffer::DIVAVertexBuffer()
{
    DeclareTypeRecord<DIVAVertexBuffer, DIVALuaObject>(this);
}

DIVAVertexBuffer::~DIVAVertexBuffer()
{
    // The GL name goes first, then the CPU block, stream and format.
    DeleteGlBuffer();
    Release();
}

void DIVAVertexBuffer::DeleteGlBuffer()
{
    // Without a loaded GL table the name went with its context.
    if (glBuffer_ != 0 && gl.DeleteBuffers) {
        if (RegistryHas<DIVAGfxDevice>())
            Registry<DIVAGfxDevice>()->ForgetVertexBuffer(glBuffer_);
        gl.DeleteBuffers(1, &glBuffer_);
    }
    // The name is zeroed in every case, even with GL unloaded, so it is never deleted twice.
    glBuffer_ = 0;
}

void DIVAVertexBuffer::Release()
{
    bytes_.Clear();
    stream_.Close();
    format_.Set(nullptr);
}

void DIVAVertexBuffer::Reserve(double size)
{
    // Any previous block is dropped first, so a refused size leaves no block and a closed stream.
    bytes_.Clear();
    stream_.Close();
    uint32_t bytes = 0;
    // Zero, negative, NaN and over-32-bit sizes are refused, and so is a failed allocation.
    if (!ScriptBlockBytes(size, 1, bytes) || bytes == 0 || !bytes_.InitWithin32Bits(bytes))
        return;
    stream_.OpenForWriting(bytes_.Data(), bytes_.Count());
}

void DIVAVertexBuffer::ReserveVerts(double count)
{
    // Without a format the stride is unknown, so the call changes nothing and the old block is
    // kept.
    if (!format_)
        return;
    uint32_t bytes = 0;
    // An overflowing count becomes Reserve(-1), which drops the current block instead of keeping
    // it.
    if (ScriptBlockBytes(count, format_->Stride(), bytes))
        Reserve(bytes);
    else
        Reserve(-1);
}

void DIVAVertexBuffer::Reset()
{
    // The stream reopens at the start of the same block, so later writes overwrite earlier ones;
    // with no block it just stays closed.
    if (bytes_.Empty())
        stream_.Close();
    else
        stream_.OpenForWriting(bytes_.Data(), bytes_.Count());
}

void DIVAVertexBuffer::Bless()
{
    // Any earlier GL buffer is deleted first, so each Bless creates a fresh name.
    DeleteGlBuffer();
    // Without loaded GL entry points nothing is uploaded and the buffer has no GL name.
    if (!gl.GenBuffers)
        return;
    GLint previous = 0;
    // The previous array-buffer binding is saved here and restored after the upload, so the
    // caller's binding state is unchanged.
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    gl.GenBuffers(1, &glBuffer_);
    gl.BindBuffer(GL_ARRAY_BUFFER, glBuffer_);
    blessedLength_ = stream_.GetLength();
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(blessedLength_), bytes_.Data(), GL_STATIC_DRAW);
    gl.BindBuffer(GL_ARRAY_BUFFER, GLuint(previous));
}

bool DIVAVertexBuffer::BindForDraw()
{
    // Drawing needs both a format and a blessed buffer. Release clears the format, so a released
    // buffer is not drawn even though its GL name survives.
    if (!format_ || glBuffer_ == 0)
        return false;
    Registry<DIVAGfxDevice>()->UseVertexFormat(format_.Get(), VertexSource::FromBuffer(glBuffer_));
    return true;
}

// Script methods ------------------------------------------------------------------

namespace {

DIVAVertexBuffer* Self(LuaStackView& view, const char* signature = "U")
{
    return ScriptSelf<DIVAVertexBuffer>(view, signature);
}

// Each argument from 2 on as an integer's low `bytes` bytes, little-endian;
// non-numbers, NaN and numbers past 64 bits write 0.
int WriteIntegers(lua_State* L, uint32_t bytes)
{
    LuaStackView view(L);
    DIVAVertexBuffer* self = Self(view);
    if (!self)
        return 0;
    // Every argument from index 2 to the top is written in order, so one call can append several
    // values.
    for (int i = 2, top = view.Top(); i <= top; ++i) {
        uint8_t out[8];
        // All 8 bytes are stored little-endian and only the first `bytes` of them are written,
        // which keeps the low-order part. For example, 258 written with 2 bytes gives 02 01.
        StoreLE64(out, view.ReadUInt64(i));
        self->Write(out, bytes);
    }
    return 0;
}

}  // namespace

int DIVAVertexBuffer::bless(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAVertexBuffer* self = Self(view))
        self->Bless();
    return 0;
}

int DIVAVertexBuffer::release(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAVertexBuffer* self = Self(view))
        self->Release();
    return 0;
}

int DIVAVertexBuffer::reserve(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAVertexBuffer* self = Self(view, "UN"))
        self->Reserve(view.ReadDouble(2, 0));
    return 0;
}

int DIVAVertexBuffer::reserveVerts(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAVertexBuffer* self = Self(view, "UN"))
        self->ReserveVerts(view.ReadDouble(2, 0));
    return 0;
}

int DIVAVertexBuffer::reset(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAVertexBuffer* self = Self(view))
        self->Reset();
    return 0;
}

int DIVAVertexBuffer::setFormat(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAVertexBuffer* self = Self(view))
        self->SetFormat(view.GetObject<DIVAVertexFormat>(2));
    return 0;
}

int DIVAVertexBuffer::writeColor32(lua_State* L)
{
    LuaStackView view(L);
    DIVAVertexBuffer* self = Self(view);
    if (!self)
        return 0;
    // Missing components read as 1.0 before VertexColorByte turns each into one byte; the bytes go
    // out in R, G, B, A order.
    const uint8_t rgba[4] = {VertexColorByte(view.ReadFloat(2, 1.0f)), VertexColorByte(view.ReadFloat(3, 1.0f)),
                             VertexColorByte(view.ReadFloat(4, 1.0f)), VertexColorByte(view.ReadFloat(5, 1.0f))};
    self->Write(rgba, 4);
    return 0;
}

int DIVAVertexBuffer::writeFloat(lua_State* L)
{
    LuaStackView view(L);
    DIVAVertexBuffer* self = Self(view);
    if (!self)
        return 0;
    for (int i = 2, top = view.Top(); i <= top; ++i) {
        uint8_t out[4];
        // A non-number argument writes 0.0; each value takes four little-endian bytes.
        StoreLEFloat(out, view.ReadFloat(i, 0.0f));
        self->Write(out, 4);
    }
    return 0;
}

// The three widths share WriteIntegers and differ only in how many low bytes they keep.
int DIVAVertexBuffer::writeInt8(lua_State* L) { return WriteIntegers(L, 1); }
int DIVAVertexBuffer::writeInt16(lua_State* L) { return WriteIntegers(L, 2); }
int DIVAVertexBuffer::writeInt32(lua_State* L) { return WriteIntegers(L, 4); }

void DIVAVertexBuffer::RegisterScriptMethods(LuaStackView& view)
{
    // The base methods are registered first, then these are added to the same table on top of the
    // stack.
    DIVALuaObject::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"bless", &DIVAVertexBuffer::bless},
        {"release", &DIVAVertexBuffer::release},
        {"reserve", &DIVAVertexBuffer::reserve},
        {"reserveVerts", &DIVAVertexBuffer::reserveVerts},
        {"reset", &DIVAVertexBuffer::reset},
        {"setFormat", &DIVAVertexBuffer::setFormat},
        {"writeColor32", &DIVAVertexBuffer::writeColor32},
        {"writeFloat", &DIVAVertexBuffer::writeFloat},
        {"writeInt8", &DIVAVertexBuffer::writeInt8},
        {"writeInt16", &DIVAVertexBuffer::writeInt16},
        {"writeInt32", &DIVAVertexBuffer::writeInt32},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
