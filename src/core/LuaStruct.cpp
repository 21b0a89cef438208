#include "core/LuaStruct.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "util/ByteOrder.h"

// Format letters: '<' '>' '=' byte order, '!n' maximum alignment, ' ' ignored,
// 'x' padding byte, 'b' 'B' 'h' 'H' 'l' 'L' 'T' 'i[n]' 'I[n]' integers, 'f'
// 'd' floats, 'c[n]' characters ('c0': the whole string, or on unpack the
// length given by the previous value) and 's' a zero-terminated string.
// 'l', 'L', 'T' and plain 'i' / 'I' are 4 bytes, as on the 32-bit target, so
// that data keeps its layout. Without '!' nothing is aligned.

namespace {

constexpr size_t kTargetMaxAlign = 8;  // alignment of double on the target
constexpr size_t kMaxIntSize = 8;
constexpr uint32_t kMaxCount = 0x7fffffff;
constexpr bool kNativeLittle = std::endian::native == std::endian::little;

struct FormatCursor {
    lua_State* L;
    const char* p;
    const char* end;
    bool little = kNativeLittle;
    size_t maxAlign = 1;
};

// A sized option; size 0 marks 's' and 'c0', whose size depends on the data.
struct Option {
    char letter;
    size_t size;
    bool isSigned;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t ReadCount(FormatCursor& f, size_t fallback)
{
    if (f.p == f.end || !IsDigit(*f.p))
        return fallback;
    uint64_t n = 0;
    while (f.p != f.end && IsDigit(*f.p)) {
        n = n * 10 + uint64_t(*f.p++ - '0');
        if (n > kMaxCount)
            luaL_error(f.L, "number too large in format");
    }
    return size_t(n);
}

size_t ReadIntSize(FormatCursor& f)
{
    size_t size = ReadCount(f, 4);
    if (size < 1 || size > kMaxIntSize)
        luaL_error(f.L, "integral size %d out of limits [1,%d]", int(size), int(kMaxIntSize));
    return size;
}

void ReadAlignment(FormatCursor& f)
{
    size_t align = ReadCount(f, kTargetMaxAlign);
    if (!std::has_single_bit(align))
        luaL_error(f.L, "alignment %d is not a power of 2", int(align));
    f.maxAlign = align;
}

// Applies order and alignment options up to the next sized option; false at
// the end of the format.
bool NextOption(FormatCursor& f, Option* opt)
{
    while (f.p != f.end) {
        char c = *f.p++;
        switch (c) {
        case ' ': break;
        case '<': f.little = true; break;
        case '>': f.little = false; break;
        case '=': f.little = kNativeLittle; break;
        case '!': ReadAlignment(f); break;
        case 'x': *opt = {c, 1, false}; return true;
        case 'b': *opt = {c, 1, true}; return true;
        case 'B': *opt = {c, 1, false}; return true;
        case 'h': *opt = {c, 2, true}; return true;
        case 'H': *opt = {c, 2, false}; return true;
        case 'l': *opt = {c, 4, true}; return true;
        case 'L':
        case 'T': *opt = {c, 4, false}; return true;
        case 'i': *opt = {c, ReadIntSize(f), true}; return true;
        case 'I': *opt = {c, ReadIntSize(f), false}; return true;
        case 'f': *opt = {c, 4, false}; return true;
        case 'd': *opt = {c, 8, false}; return true;
        case 'c': *opt = {c, ReadCount(f, 1), false}; return true;
        case 's': *opt = {c, 0, false}; return true;
        default:
            if (c > ' ' && c < 127)
                luaL_error(f.L, "invalid format option '%c'", c);
            luaL_error(f.L, "invalid format byte %d", int(static_cast<unsigned char>(c)));
        }
    }
    return false;
}

// Padding that aligns offset for opt; characters and strings are never
// aligned, anything else to its size capped by the maximum alignment.
size_t Padding(const FormatCursor& f, const Option& opt, size_t offset)
{
    if (opt.letter == 'c' || opt.letter == 's')
        return 0;
    size_t align = opt.size < f.maxAlign ? opt.size : f.maxAlign;
    if (align <= 1)
        return 0;
    if (!std::has_single_bit(align))
        luaL_error(f.L, "cannot align a %d-byte integer", int(opt.size));
    return (align - offset % align) % align;
}

uint64_t LoadBits(const char* p, size_t size, bool little)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < size; ++i) {
        unsigned char byte = static_cast<unsigned char>(p[little ? size - 1 - i : i]);
        bits = (bits << 8) | byte;
    }
    return bits;
}

void AddBits(luaL_Buffer* b, uint64_t bits, size_t size, bool little)
{
    char bytes[8];
    for (size_t i = 0; i < size; ++i)
        bytes[little ? i : size - 1 - i] = char(bits >> (8 * i));
    luaL_addlstring(b, bytes, size);
}

// Double to float without undefined behaviour: beyond the float range the
// result is the infinity or FLT_MAX that IEEE rounding gives.
float NarrowToFloat(double v)
{
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;
    double magnitude = std::fabs(v);
    if (magnitude >= kRoundsToInfinity)
        return v < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (magnitude > FLT_MAX)
        return v < 0 ? -FLT_MAX : FLT_MAX;
    return static_cast<float>(v);
}

// Integers accept the union of the signed and unsigned ranges of their size,
// so -1 packs as 'I' and 0xffffffff as 'i'; fractions are truncated.
void PackInteger(lua_State* L, luaL_Buffer* b, int arg, const Option& opt, bool little)
{
    double v = std::trunc(luaL_checknumber(L, arg));
    double low = -std::ldexp(1.0, int(8 * opt.size) - 1);
    double high = std::ldexp(1.0, int(8 * opt.size));
    if (!(v >= low && v < high)) {
        bool sized = opt.letter == 'i' || opt.letter == 'I';
        luaL_argerror(L, arg, lua_pushfstring(L, sized ? "value out of range for format '%c%d'"
                                                       : "value out of range for format '%c'",
                                              opt.letter, int(opt.size)));
    }
    AddBits(b, TruncateToU64Bits(v), opt.size, little);
}

void PackFloat(lua_State* L, luaL_Buffer* b, int arg, const Option& opt, bool little)
{
    double v = luaL_checknumber(L, arg);
    if (opt.letter == 'f') {
        float f = NarrowToFloat(v);
        AddBits(b, std::bit_cast<uint32_t>(f), 4, little);
    } else {
        AddBits(b, std::bit_cast<uint64_t>(v), 8, little);
    }
}

// Returns the number of bytes added.
size_t PackString(lua_State* L, luaL_Buffer* b, int arg, const Option& opt)
{
    size_t length;
    const char* s = luaL_checklstring(L, arg, &length);
    if (opt.letter == 's') {
        luaL_argcheck(L, std::strlen(s) == length, arg, "string contains zeros");
        luaL_addlstring(b, s, length + 1);
        return length + 1;
    }
    size_t size = opt.size == 0 ? length : opt.size;
    luaL_argcheck(L, length >= size, arg, "string too short");
    luaL_addlstring(b, s, size);
    return size;
}

// The buffer may push partial results above the arguments, so an argument
// past the last one given must be refused rather than read from the stack.
int TakeArgument(lua_State* L, int* next, int top)
{
    if (*next > top)
        luaL_argerror(L, *next, "value expected by the format");
    return (*next)++;
}

int StructPack(lua_State* L)
{
    size_t formatLength;
    const char* format = luaL_checklstring(L, 1, &formatLength);
    FormatCursor f{L, format, format + formatLength};
    int top = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    size_t total = 0;
    int next = 2;
    Option opt;
    while (NextOption(f, &opt)) {
        size_t padding = Padding(f, opt, total);
        for (size_t i = 0; i < padding; ++i)
            luaL_addchar(&b, '\0');
        size_t size = opt.size;
        if (opt.letter == 'x')
            luaL_addchar(&b, '\0');
        else if (opt.letter == 'f' || opt.letter == 'd')
            PackFloat(L, &b, TakeArgument(L, &next, top), opt, f.little);
        else if (opt.letter == 'c' || opt.letter == 's')
            size = PackString(L, &b, TakeArgument(L, &next, top), opt);
        else
            PackInteger(L, &b, TakeArgument(L, &next, top), opt, f.little);
        total += padding + size;
    }
    luaL_pushresult(&b);
    return 1;
}

double UnpackInteger(const char* p, const Option& opt, bool little)
{
    uint64_t bits = LoadBits(p, opt.size, little);
    if (!opt.isSigned)
        return double(bits);
    if (opt.size < 8) {
        uint64_t sign = uint64_t(1) << (8 * opt.size - 1);
        if (bits & sign)
            bits |= ~((sign << 1) - 1);
    }
    return double(int64_t(bits));
}

// The length for 'c0': the previous value this call produced, which is
// consumed.
size_t TakePreviousSize(lua_State* L, int* results, size_t available)
{
    if (*results == 0 || lua_type(L, -1) != LUA_TNUMBER)
        luaL_error(L, "format 'c0' needs a previous size");
    double n = lua_tonumber(L, -1);
    lua_pop(L, 1);
    --*results;
    if (!(n >= 0))
        luaL_error(L, "bad size %f for format 'c0'", n);
    luaL_argcheck(L, n <= double(available), 2, "data string too short");
    return size_t(n);
}

// Offset of the first byte after the zero that ends the string at pos.
size_t StringSize(lua_State* L, const char* data, size_t length, size_t pos)
{
    const void* zero = pos < length ? std::memchr(data + pos, '\0', length - pos) : nullptr;
    if (!zero)
        luaL_error(L, "unfinished string in data");
    return size_t(static_cast<const char*>(zero) - (data + pos)) + 1;
}

void PushValue(lua_State* L, const char* p, size_t size, const Option& opt, bool little)
{
    switch (opt.letter) {
    case 'f': lua_pushnumber(L, std::bit_cast<float>(uint32_t(LoadBits(p, 4, little)))); break;
    case 'd': lua_pushnumber(L, std::bit_cast<double>(LoadBits(p, 8, little))); break;
    case 'c': lua_pushlstring(L, p, size); break;
    case 's': lua_pushlstring(L, p, size - 1); break;
    default: lua_pushnumber(L, UnpackInteger(p, opt, little)); break;
    }
}

int StructUnpack(lua_State* L)
{
    size_t formatLength, length;
    const char* format = luaL_checklstring(L, 1, &formatLength);
    const char* data = luaL_checklstring(L, 2, &length);
    double init = luaL_optnumber(L, 3, 1);
    luaL_argcheck(L, init >= 1 && init <= double(length) + 1, 3, "offset out of range");
    size_t pos = size_t(init) - 1;
    FormatCursor f{L, format, format + formatLength};
    int results = 0;
    Option opt;
    while (NextOption(f, &opt)) {
        pos += Padding(f, opt, pos);
        size_t available = pos <= length ? length - pos : 0;
        size_t size = opt.size;
        if (opt.letter == 'c' && size == 0)
            size = TakePreviousSize(L, &results, available);
        else if (opt.letter == 's')
            size = StringSize(L, data, length, pos);
        luaL_argcheck(L, pos <= length && size <= available, 2, "data string too short");
        if (opt.letter != 'x') {
            luaL_checkstack(L, 2, "too many results to unpack");
            PushValue(L, data + pos, size, opt, f.little);
            ++results;
        }
        pos += size;
    }
    lua_pushnumber(L, double(pos + 1));
    return results + 1;
}

int StructSize(lua_State* L)
{
    size_t formatLength;
    const char* format = luaL_checklstring(L, 1, &formatLength);
    FormatCursor f{L, format, format + formatLength};
    size_t total = 0;
    Option opt;
    while (NextOption(f, &opt)) {
        if (opt.size == 0)
            luaL_argerror(L, 1, "options 'c0' and 's' have no fixed size");
        total += Padding(f, opt, total) + opt.size;
    }
    lua_pushnumber(L, double(total));
    return 1;
}

const luaL_Reg kStructFunctions[] = {
    {"pack", StructPack},
    {"unpack", StructUnpack},
    {"size", StructSize},
    {nullptr, nullptr},
};

} // namespace

int luaopen_struct(lua_State* L)
{
    luaL_register(L, "struct", kStructFunctions);
    return 1;
}
