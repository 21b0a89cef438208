#pragma once
// Raw vertex bytes that scripts write value by value into a reserved block,
// described by a vertex format, and upload ("bless") into a GL array buffer
// that a mesh draws from. Writes past the reserved size are cut; the written
// length never exceeds it. The last uploaded buffer stays until the next
// bless or the object's end, whatever happens to the block.

#include <cstdint>

#include "core/RetainedRef.h"
#include "core/ScriptBinding.h"
#include "gfx/DIVAVertexFormat.h"
#include "util/DynArray.h"
#include "util/FixedBufferStream.h"

// The bytes of `count` elements of `elementSize` bytes, for a count a script
// gave: false for NaN, negative counts and byte sizes past 32 bits.
bool ScriptBlockBytes(double count, uint32_t elementSize, uint32_t& bytes);

class DIVAVertexBuffer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAVertexBuffer)

    DIVAVertexBuffer();
    ~DIVAVertexBuffer() override;

    // Frees the block and the format; the GL buffer stays.
    void Release();
    // A new block of `size` bytes to write from its start; a refused size
    // leaves a stream that takes nothing.
    void Reserve(double size);
    // Reserve of `count` vertices of the format; nothing without one.
    void ReserveVerts(double count);
    // Writing restarts at the block's start.
    void Reset();
    void SetFormat(DIVAVertexFormat* format) { format_.Set(format); }
    // Bytes at the cursor, cut at the capacity; the count written.
    uint32_t Write(const void* bytes, uint32_t count) { return stream_.WriteBytes(bytes, count); }
    // Uploads the written bytes into a new GL buffer, leaving the array
    // buffer binding as it was.
    void Bless();
    // The format bound over the GL buffer for drawing; false without either.
    bool BindForDraw();

    DIVAVertexFormat* Format() const { return format_.Get(); }
    const uint8_t* Bytes() const { return bytes_.Data(); }
    uint32_t WrittenLength() const { return stream_.GetLength(); }
    uint32_t Capacity() const { return stream_.Capacity(); }
    // The byte length the GL buffer was given at the last bless.
    uint32_t BlessedLength() const { return blessedLength_; }
    uint32_t GlBuffer() const { return glBuffer_; }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int bless(lua_State* L);
    static int release(lua_State* L);
    static int reserve(lua_State* L);
    static int reserveVerts(lua_State* L);
    static int reset(lua_State* L);
    static int setFormat(lua_State* L);
    static int writeColor32(lua_State* L);
    static int writeFloat(lua_State* L);
    static int writeInt8(lua_State* L);
    static int writeInt16(lua_State* L);
    static int writeInt32(lua_State* L);

private:
    void DeleteGlBuffer();

    RetainedRef<DIVAVertexFormat> format_{*this};
    DynArray<uint8_t> bytes_;
    FixedBufferStream stream_;
    uint32_t glBuffer_ = 0;
    uint32_t blessedLength_ = 0;
};
