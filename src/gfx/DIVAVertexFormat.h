#pragma once
// The layout of one vertex: attributes in declaration order, each with a GL
// attribute index, component count and type and a byte offset, and the stride
// that results. The device binds a format over a vertex source before drawing.

#include <cstddef>
#include <cstdint>

#include "core/ScriptBinding.h"
#include "util/ByteOrder.h"
#include "util/DynArray.h"

struct AxisAlignedBox;

struct VertexAttribute {
    uint32_t index;  // GL attribute index
    uint32_t components;
    uint32_t type;  // GL component type
    bool normalised;
    uint32_t offset;  // bytes from the start of the vertex
};

// A colour component from 0 to 1 as the byte of a normalised colour
// attribute: the low 8 bits of the truncated component x 255.
inline uint8_t VertexColorByte(float value)
{
    return uint8_t(TruncateToU64Bits(double(value * 255.0f)));
}

enum VertexAttributeUse : uint32_t {
    VERTEX_USE_COLOR = 0,
    VERTEX_USE_NORMAL = 1,
    VERTEX_USE_UV = 2,
    VERTEX_USE_COORD = 3,
    VERTEX_USE_COUNT = 4,
};

// Where vertices come from: a GL buffer (offsets from 0) or an address in
// memory (offsets added to it). Which of the two is said, never guessed.
struct VertexSource {
    uint32_t buffer = 0;
    const void* address = nullptr;
    bool isBuffer = false;

    static VertexSource FromBuffer(uint32_t name) { return {name, nullptr, true}; }
    static VertexSource FromMemory(const void* vertices) { return {0, vertices, false}; }
};

class DIVAVertexFormat : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAVertexFormat)

    DIVAVertexFormat();
    ~DIVAVertexFormat() override;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    // Appends an attribute at the current stride; a use below 4 makes it the
    // format's attribute of that use.
    void DeclareAttribute(uint32_t glIndex, uint32_t type, uint32_t components, uint32_t use, bool normalised);
    void Bind(const VertexSource& source) const;
    void Unbind() const;
    // The box of the coordinates of every whole vertex; false when the format
    // has no float coordinate of at least 2 components or no whole vertex fits.
    bool ComputeBounds(const void* vertices, size_t byteCount, AxisAlignedBox& box) const;

    static uint32_t ComponentSize(uint32_t type);

    uint32_t AttributeCount() const { return count_; }
    const VertexAttribute& Attribute(uint32_t i) const { return attributes_[i]; }
    uint32_t Stride() const { return stride_; }
    // Position of the last attribute declared with the use, or -1.
    int32_t UseSlot(uint32_t use) const { return use < VERTEX_USE_COUNT ? useSlots_[use] : -1; }

    static int declareAttribute(lua_State* L);
    static int declareColor(lua_State* L);
    static int declareCoord(lua_State* L);
    static int declareNormal(lua_State* L);
    static int declareUV(lua_State* L);

private:
    DynArray<VertexAttribute> attributes_;
    uint32_t count_ = 0;
    uint32_t stride_ = 0;
    int32_t useSlots_[VERTEX_USE_COUNT] = {-1, -1, -1, -1};
};
