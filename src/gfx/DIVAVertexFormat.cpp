/*
 * Builds a vertex layout attribute by attribute, each placed at the running stride, and applies it
 * to GL. Bind points every declared attribute at a buffer or a memory address and enables it, and
 * Unbind disables the same indices. Scripts declare attributes through the shared Declare helper,
 * one method per use. ComputeBounds reads the coordinate attribute back out of raw vertex bytes.
 */
#include "gfx/DIVAVertexFormat.h"

#include <algorithm>
#include <cstring>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/gles/GlEntryPoints.h"
#include "util/AxisAlignedBox.h"

namespace {

// Room for four attributes before the array first has to grow; after that DeclareAttribute grows
// it one entry at a time.
constexpr uint32_t kInitialRoom = 4;

float LoadFloat(const uint8_t* bytes)
{
    float value;
    // The four bytes are copied rather than cast, so a coordinate at any offset in the vertex
    // bytes is read without needing an aligned pointer.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

DIVAVertexFormat::DIVAVertexFormat()
{
    DeclareTypeRecord<DIVAVertexFormat, DIVALuaObject>(this);
    attributes_.Init(kInitialRoom);
}

DIVAVertexFormat::~DIVAVertexFormat()
{
    // The device is told to forget this format, but only when a device is registered.
    if (RegistryHas<DIVAGfxDevice>())
        Registry<DIVAGfxDevice>()->ForgetVertexFormat(this);
}

uint32_t DIVAVertexFormat::ComponentSize(uint32_t type)
{
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2;
    case GL_FLOAT: return 4;
    // Unknown types count as zero bytes, so such an attribute adds nothing to the stride and the
    // next attribute shares its offset.
    default: return 0;
    }
}

void DIVAVertexFormat::DeclareAttribute(uint32_t glIndex, uint32_t type, uint32_t components, uint32_t use,
                                        bool normalised)
{
    // count_, not the array's count, marks the end, since the array may hold more room than there
    // are declared attributes.
    if (count_ >= attributes_.Count())
        attributes_.Resize(count_ + 1);
    attributes_[count_] = VertexAttribute{glIndex, components, type, normalised, stride_};
    // Example: a float coordinate of 3 components, then an unsigned-byte colour of 4, gives
    // offsets 0 and 12 and a stride of 16.
    stride_ += components * ComponentSize(type);
    if (use < VERTEX_USE_COUNT)
        useSlots_[use] = int32_t(count_);
    ++count_;
}

void DIVAVertexFormat::Bind(const VertexSource& source) const
{
    gl.BindBuffer(GL_ARRAY_BUFFER, source.isBuffer ? source.buffer : 0);
    const uint8_t* base = source.isBuffer ? nullptr : static_cast<const uint8_t*>(source.address);
    for (uint32_t i = 0; i < count_; ++i) {
        const VertexAttribute& attribute = attributes_[i];
        // Over a buffer the "pointer" is an offset into it.
        const void* pointer = base ? static_cast<const void*>(base + attribute.offset)
                                   : reinterpret_cast<const void*>(uintptr_t(attribute.offset));
        gl.VertexAttribPointer(attribute.index, GLint(attribute.components), attribute.type,
                               attribute.normalised ? GL_TRUE : GL_FALSE, GLsizei(stride_), pointer);
        gl.EnableVertexAttribArray(attribute.index);
    }
}

void DIVAVertexFormat::Unbind() const
{
    // The buffer binding is reset to 0, and the indices of this format's attributes are disabled,
    // undoing Bind of the same format.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    for (uint32_t i = 0; i < count_; ++i)
        gl.DisableVertexAttribArray(attributes_[i].index);
}

bool DIVAVertexFormat::ComputeBounds(const void* vertices, size_t byteCount, AxisAlignedBox& box) const
{
    int32_t slot = useSlots_[VERTEX_USE_COORD];
    // Only whole vertices are read: with a stride of 16 and 40 bytes, 2 vertices count and the
    // last 8 bytes are ignored.
    if (stride_ == 0 || byteCount / stride_ == 0 || slot < 0)
        return false;
    const VertexAttribute& coord = attributes_[uint32_t(slot)];
    if (coord.type != GL_FLOAT || coord.components < 2)
        return false;
    // A 2-component coordinate gets a z of 0, and components past the third are ignored.
    uint32_t read = std::min<uint32_t>(coord.components, 3);
    // A stride that wrapped around could put the coordinate past the vertex.
    if (uint64_t(coord.offset) + uint64_t(read) * 4 > stride_)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
    size_t count = byteCount / stride_;
    for (size_t v = 0; v < count; ++v) {
        const uint8_t* p = bytes + v * stride_ + coord.offset;
        Vec3 point{LoadFloat(p), LoadFloat(p + 4), read == 3 ? LoadFloat(p + 8) : 0.0f};
        // The first vertex seeds both corners; when the method returns false, the box is left
        // untouched.
        if (v == 0) {
            box.min = box.max = point;
            continue;
        }
        box.min = Vec3{std::min(box.min.x, point.x), std::min(box.min.y, point.y), std::min(box.min.z, point.z)};
        box.max = Vec3{std::max(box.max.x, point.x), std::max(box.max.y, point.y), std::max(box.max.z, point.z)};
    }
    return true;
}

namespace {

// The common shape of the declare methods: index (1) and type (0) from
// arguments 2 and 3; a component count from argument 4 unless fixed.
int Declare(lua_State* L, const char* signature, uint32_t use, int32_t fixedComponents, bool normalised)
{
    LuaStackView view(L);
    DIVAVertexFormat* self = ScriptSelf<DIVAVertexFormat>(view, signature);
    if (!self)
        return 0;
    // Scripts give 1-based indices, so the default of 1 becomes GL index 0.
    uint32_t index = view.ReadUInt32(2, 1) - 1;
    uint32_t type = view.ReadUInt32(3, 0);
    // A fixed count (4 for colour, 3 for normal) leaves argument 4 unread, which matches the
    // shorter signatures.
    uint32_t components = fixedComponents >= 0 ? uint32_t(fixedComponents) : view.ReadUInt32(4, 0);
    self->DeclareAttribute(index, type, components, use, normalised);
    return 0;
}

}  // namespace

int DIVAVertexFormat::declareAttribute(lua_State* L)
{
    return Declare(L, "UNNN", VERTEX_USE_COLOR, -1, LuaStackView(L).ReadBool(5, false));
}

int DIVAVertexFormat::declareColor(lua_State* L)
{
    return Declare(L, "UNN", VERTEX_USE_COLOR, 4, true);
}

int DIVAVertexFormat::declareCoord(lua_State* L)
{
    return Declare(L, "UNNN", VERTEX_USE_COORD, -1, false);
}

int DIVAVertexFormat::declareNormal(lua_State* L)
{
    return Declare(L, "UNN", VERTEX_USE_NORMAL, 3, false);
}

int DIVAVertexFormat::declareUV(lua_State* L)
{
    return Declare(L, "UNNN", VERTEX_USE_UV, -1, false);
}

void DIVAVertexFormat::PublishScriptConstants(LuaStackView& view)
{
    // These are the component types scripts pass as argument 3; ComponentSize gives a size for
    // exactly these five.
    PublishConstants(view, {
                               {"GL_BYTE", GL_BYTE},
                               {"GL_FLOAT", GL_FLOAT},
                               {"GL_SHORT", GL_SHORT},
                               {"GL_UNSIGNED_BYTE", GL_UNSIGNED_BYTE},
                               {"GL_UNSIGNED_SHORT", GL_UNSIGNED_SHORT},
                           });
}

void DIVAVertexFormat::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"declareAttribute", &DIVAVertexFormat::declareAttribute},
        {"declareColor", &DIVAVertexFormat::declareColor},
        {"declareCoord", &DIVAVertexFormat::declareCoord},
        {"declareNormal", &DIVAVertexFormat::declareNormal},
        {"declareUV", &DIVAVertexFormat::declareUV},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
