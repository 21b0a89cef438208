/*
 * Gives every script stream class one set of methods that read, write, position and flush through
 * the object's current stream, a raw pointer that may come with a shared owner. Counted and format
 * reads and writes get value sizes from StreamValueSize and StreamFormatScanner, move
 * little-endian bytes, and answer with byte totals that include partial values. Without a current
 * stream the methods return no results, nils or zero totals. ShareCurrentStream lets a filter of
 * another object point at this object's stream.
 */
#include "data/ScriptableStream.h"

#include <climits>
#include <new>
#include <string>
#include <utility>

#include "util/ByteOrder.h"
#include "util/StreamBase.h"

// Bytes one value of the type takes; None, and any other value, gives 0.
uint32_t StreamValueSize(StreamValueType type)
{
    switch (type) {
    case StreamValueType::S8:
    case StreamValueType::U8: return 1;
    case StreamValueType::S16:
    case StreamValueType::U16: return 2;
    case StreamValueType::S32:
    case StreamValueType::U32:
    case StreamValueType::Float: return 4;
    case StreamValueType::Double: return 8;
    default: return 0;
    }
}

// Traced on "u8,s16,f": the first call takes "u" and "8" for U8. The next skips ",", takes "s" and
// "1", consumes "6" and gives S16. The next skips "," and gives Float. The last meets the
// terminator without a size and gives None.
StreamValueType StreamFormatScanner::Next()
{
    // Once set, every call answers None; "s1" gives S16 with ended_ already set, since the "1" has
    // no following character, and then None.
    if (ended_)
        return StreamValueType::None;
    bool isUnsigned = false;
    uint32_t size = 0;
    StreamValueType real = StreamValueType::None;
    for (;;) {
        const char c = *next_;
        if (c == '\0') {
            ended_ = true;
            break;
        }
        ++next_;
        if (c == 's' || c == 'u') {
            isUnsigned = c == 'u';
        } else if (c == '8') {
            size = 8;
            break;
        } else if (c == '1' || c == '3') {
            size = c == '1' ? 16 : 32;
            // Without this check a final "1" or "3" would step next_ past the terminator.
            if (*next_ == '\0')
                ended_ = true;
            else
                ++next_;  // the "6" or "2", whatever it is
            break;
        } else if (c == 'd' || c == 'f') {
            real = c == 'd' ? StreamValueType::Double : StreamValueType::Float;
            break;
        }
    }
    // Sign letters before "d" or "f" have no effect: "uf" gives Float.
    if (real != StreamValueType::None)
        return real;
    switch (size) {
    case 8: return isUnsigned ? StreamValueType::U8 : StreamValueType::S8;
    case 16: return isUnsigned ? StreamValueType::U16 : StreamValueType::S16;
    case 32: return isUnsigned ? StreamValueType::U32 : StreamValueType::S32;
    default:
        ended_ = true;  // a token without a type ends the format
        return StreamValueType::None;
    }
}

ScriptableStream::ScriptableStream()
{
    DeclareTypeRecord<ScriptableStream, DIVALuaObject>(this);
}

ScriptableStream::~ScriptableStream() = default;

std::shared_ptr<StreamBase> ScriptableStream::ShareCurrentStream() const
{
    // A heap filter keeps its owner, so each share adds a holder and the filter can outlive this
    // object's hold on it.
    if (owner_)
        return owner_;
    // An embedded stream lives as long as this object, which the filter's
    // owner holds: the share owns nothing.
    return std::shared_ptr<StreamBase>(std::shared_ptr<StreamBase>(), current_);
}

void ScriptableStream::SetCurrentStream(StreamBase* stream, std::shared_ptr<StreamBase> owner)
{
    // current_ moves first, then the old owner is dropped; with the default empty owner, a heap
    // filter set earlier is released here unless another share still holds it.
    current_ = stream;
    owner_ = std::move(owner);
}

int ScriptableStream::CloseFromScript(LuaStackView&)
{
    Close();
    return 0;
}

// Script methods ------------------------------------------------------------------

namespace {

// read takes bytes in pieces of this size: 150000 bytes come as 65536, 65536 and 18928.
constexpr uint32_t kReadPiece = 64 * 1024;

// The calling object checked against the signature; each caller returns no results when it is
// null.
ScriptableStream* Self(LuaStackView& view, const char* signature)
{
    return ScriptSelf<ScriptableStream>(view, signature);
}

// Room for n results; false for more than a C function may return.
bool RoomForResults(lua_State* L, uint64_t n)
{
    // lua_checkstack takes an int, so n must stay below INT_MAX for the cast to hold; a count of
    // 4294967295 plus its total is refused here.
    return n < INT_MAX && lua_checkstack(L, int(n));
}

void PushDecoded(lua_State* L, StreamValueType type, const uint8_t* b)
{
    // Every type becomes a double Lua number, which holds all 32-bit values exactly: bytes FF FF
    // FF FF give -1 as S32 and 4294967295 as U32.
    double value = 0;
    switch (type) {
    case StreamValueType::S8: value = int8_t(b[0]); break;
    case StreamValueType::U8: value = b[0]; break;
    case StreamValueType::S16: value = int16_t(LoadLE16(b)); break;
    case StreamValueType::U16: value = LoadLE16(b); break;
    case StreamValueType::S32: value = int32_t(LoadLE32(b)); break;
    case StreamValueType::U32: value = LoadLE32(b); break;
    case StreamValueType::Float: value = LoadLEFloat(b); break;
    case StreamValueType::Double: value = LoadLEDouble(b); break;
    default: break;
    }
    lua_pushnumber(L, value);
}

// The argument at `index` as the type's bytes, through the typed reads.
void EncodeArgument(const LuaStackView& view, int index, StreamValueType type, uint8_t* b)
{
    switch (type) {
    case StreamValueType::S8:
    // U8 goes through the same ReadInt8 read as S8; only the low byte is kept.
    case StreamValueType::U8: b[0] = uint8_t(view.ReadInt8(index)); break;
    case StreamValueType::S16: StoreLE16(b, uint16_t(view.ReadInt16(index))); break;
    case StreamValueType::U16: StoreLE16(b, view.ReadUInt16(index, 0)); break;
    case StreamValueType::S32: StoreLE32(b, uint32_t(view.ReadInt32(index, 0))); break;
    case StreamValueType::U32: StoreLE32(b, view.ReadUInt32(index, 0)); break;
    case StreamValueType::Float: StoreLEFloat(b, view.ReadFloat(index, 0)); break;
    case StreamValueType::Double: StoreLEDouble(b, view.ReadDouble(index, 0)); break;
    default: break;
    }
}

// Reads one value and pushes it, or nil when fewer bytes came; adds the
// bytes read to total. Returns whether the value came whole.
bool ReadAndPush(lua_State* L, StreamBase* stream, StreamValueType type, uint32_t& total)
{
    const uint32_t size = StreamValueSize(type);
    uint8_t bytes[8];
    // No stream counts as zero bytes read, so the value is nil.
    const uint32_t got = stream ? stream->ReadBytes(bytes, size) : 0;
    total += got;
    if (got != size) {
        lua_pushnil(L);
        return false;
    }
    PushDecoded(L, type, bytes);
    return true;
}

// Pushes count values, with count taken from argument 2 and defaulting to 1, then the byte total.
// After the first short read the rest are nil without reading: s:readU16(3) with 3 bytes left
// gives a value, nil, nil and 3.
int ReadCounted(lua_State* L, StreamValueType type)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "U");
    if (!self)
        return 0;
    const uint32_t count = view.ReadUInt32(2, 1);
    // Room for count values plus the total; when refused, nothing is read and no results come
    // back.
    if (!RoomForResults(L, uint64_t(count) + 1))
        return 0;
    StreamBase* stream = self->CurrentStream();
    uint32_t total = 0;
    bool whole = stream != nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        if (whole)
            whole = ReadAndPush(L, stream, type, total);
        else
            lua_pushnil(L);
    }
    lua_pushnumber(L, total);
    return int(count) + 1;
}

// Writes each argument from 2 on as the type and stops at the first short write. The total counts
// the partial value, so three U32 where the second takes 2 bytes push 6.
int WriteCounted(lua_State* L, StreamValueType type)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "U");
    if (!self)
        return 0;
    StreamBase* stream = self->CurrentStream();
    uint32_t total = 0;
    const uint32_t size = StreamValueSize(type);
    for (int index = 2; stream && index <= lua_gettop(L); ++index) {
        uint8_t bytes[8];
        EncodeArgument(view, index, type, bytes);
        const uint32_t put = stream->WriteBytes(bytes, size);
        total += put;
        if (put < size)
            break;
    }
    lua_pushnumber(L, total);
    return 1;
}

// Up to size bytes; the text grows with the bytes that come, so a huge size
// asks for no memory up front.
void ReadUpTo(StreamBase& stream, uint32_t size, std::string& out)
{
    try {
        for (uint32_t left = size; left != 0;) {
            const uint32_t want = left < kReadPiece ? left : kReadPiece;
            const size_t at = out.size();
            // The string grows by want and then shrinks to got, holding just the bytes read; a
            // failed resize leaves the string as it was, so the catch keeps the earlier pieces.
            out.resize(at + want);
            const uint32_t got = stream.ReadBytes(out.data() + at, want);
            out.resize(at + got);
            // A short piece means the stream gave no more; stop rather than ask again.
            if (got < want)
                break;
            left -= got;
        }
    } catch (const std::bad_alloc&) {
        // Keep what was read.
    }
}

}  // namespace

// Every stream class registers it in its own table, after its open.
int ScriptableStream::close(lua_State* L)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "U");
    return self ? self->CloseFromScript(view) : 0;
}

int ScriptableStream::flush(lua_State* L)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "U");
    if (self && self->current_)
        self->current_->Flush();
    return 0;
}

// The current stream's cursor as an unsigned number, or no result without a stream; getLength
// works the same way for the length.
int ScriptableStream::getCursor(lua_State* L)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "U");
    if (!self || !self->current_)
        return 0;
    view.PushUInt(self->current_->GetCursor());
    return 1;
}

int ScriptableStream::getLength(lua_State* L)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "U");
    if (!self || !self->current_)
        return 0;
    view.PushUInt(self->current_->GetLength());
    return 1;
}

// Argument 2 is the byte count and defaults to the stream's length, so read() from a cursor past 0
// reads to the end. Pushes the bytes, or nil when none came, then their count.
int ScriptableStream::read(lua_State* L)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "U");
    if (!self)
        return 0;
    StreamBase* stream = self->current_;
    const uint32_t size = stream ? view.ReadUInt32(2, stream->GetLength()) : 0;
    std::string bytes;
    // A size of 0, or no stream, reads nothing and answers nil and 0.
    if (size != 0)
        ReadUpTo(*stream, size, bytes);
    if (bytes.empty())
        lua_pushnil(L);
    else
        lua_pushlstring(L, bytes.data(), bytes.size());
    lua_pushnumber(L, double(bytes.size()));
    return 2;
}

int ScriptableStream::read8(lua_State* L) { return ReadCounted(L, StreamValueType::S8); }
int ScriptableStream::read16(lua_State* L) { return ReadCounted(L, StreamValueType::S16); }
int ScriptableStream::read32(lua_State* L) { return ReadCounted(L, StreamValueType::S32); }
int ScriptableStream::readU8(lua_State* L) { return ReadCounted(L, StreamValueType::U8); }
int ScriptableStream::readU16(lua_State* L) { return ReadCounted(L, StreamValueType::U16); }
int ScriptableStream::readU32(lua_State* L) { return ReadCounted(L, StreamValueType::U32); }
int ScriptableStream::readFloat(lua_State* L) { return ReadCounted(L, StreamValueType::Float); }
int ScriptableStream::readDouble(lua_State* L) { return ReadCounted(L, StreamValueType::Double); }

// Returns every value above the first two arguments: with the object and the
// format given, one value per token and the total.
int ScriptableStream::readFormat(lua_State* L)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "US");
    if (!self)
        return 0;
    const char* format = view.ReadString(2, "");
    // A first scan counts the tokens so the stack is checked before any byte is read: "u8,s16"
    // needs three slots, two values and the total.
    uint64_t tokens = 0;
    for (StreamFormatScanner scan(format); scan.Next() != StreamValueType::None;)
        ++tokens;
    if (!RoomForResults(L, tokens + 1))
        return 0;
    uint32_t total = 0;
    StreamFormatScanner scan(format);
    for (StreamValueType type; (type = scan.Next()) != StreamValueType::None;)
        ReadAndPush(L, self->current_, type, total);
    lua_pushnumber(L, total);
    const int results = lua_gettop(L) - 2;
    return results > 0 ? results : 0;
}

int ScriptableStream::seek(lua_State* L)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "U");
    // Arguments 2 and 3 go to Seek as unsigned numbers, each defaulting to 0; no results.
    if (self && self->current_)
        self->current_->Seek(view.ReadUInt32(2, 0), view.ReadUInt32(3, 0));
    return 0;
}

// Writes the string at argument 2, or nothing when it is not a string, capped by the count at
// argument 3: write("abcdef", 4) writes "abcd", and a count of 10 still writes 6. Pushes the bytes
// taken.
int ScriptableStream::write(lua_State* L)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "US");
    if (!self || !self->current_)
        return 0;
    size_t length = 0;
    const char* bytes = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &length) : "";
    // The length is clamped to UINT32_MAX before it becomes the default limit.
    const uint32_t limit = view.ReadUInt32(3, length > UINT32_MAX ? UINT32_MAX : uint32_t(length));
    const uint32_t n = length < limit ? uint32_t(length) : limit;
    view.PushUInt(self->current_->WriteBytes(bytes, n));
    return 1;
}

int ScriptableStream::write8(lua_State* L) { return WriteCounted(L, StreamValueType::S8); }
int ScriptableStream::write16(lua_State* L) { return WriteCounted(L, StreamValueType::S16); }
int ScriptableStream::write32(lua_State* L) { return WriteCounted(L, StreamValueType::S32); }
int ScriptableStream::writeU16(lua_State* L) { return WriteCounted(L, StreamValueType::U16); }
int ScriptableStream::writeU32(lua_State* L) { return WriteCounted(L, StreamValueType::U32); }
int ScriptableStream::writeFloat(lua_State* L) { return WriteCounted(L, StreamValueType::Float); }
int ScriptableStream::writeDouble(lua_State* L) { return WriteCounted(L, StreamValueType::Double); }

// A value counts the bytes the stream took, not its cursor movement: the
// deflating and digest writers keep their cursor at 0 yet take every byte.
int ScriptableStream::writeFormat(lua_State* L)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "US");
    if (!self)
        return 0;
    StreamBase* stream = self->current_;
    uint32_t total = 0;
    // Values start at argument 3, one per token, after the format at argument 2.
    int argument = 3;
    StreamFormatScanner scan(view.ReadString(2, ""));
    for (StreamValueType type; stream && (type = scan.Next()) != StreamValueType::None; ++argument) {
        uint8_t bytes[8];
        EncodeArgument(view, argument, type, bytes);
        const uint32_t size = StreamValueSize(type);
        const uint32_t put = stream->WriteBytes(bytes, size);
        total += put;
        // A short write ends the loop; its partial bytes are already in the total.
        if (put != size)
            break;
    }
    lua_pushnumber(L, total);
    return 1;
}

// Copies from the stream object at argument 2 into this one. A number at argument 3 caps the
// bytes, and 0 copies nothing; otherwise WriteStream runs without a size. Pushes the bytes
// written, or 0 when either side has no current stream.
int ScriptableStream::writeStream(lua_State* L)
{
    LuaStackView view(L);
    ScriptableStream* self = Self(view, "UU");
    if (!self)
        return 0;
    ScriptableStream* source = view.GetObject<ScriptableStream>(2);
    StreamBase* from = source ? source->current_ : nullptr;
    StreamBase* to = self->current_;
    uint32_t written = 0;
    if (from && to) {
        if (lua_type(L, 3) == LUA_TNUMBER) {
            const uint32_t size = view.ReadUInt32(3, 0);
            written = size == 0 ? 0 : to->WriteStream(*from, size);
        } else {
            written = to->WriteStream(*from);
        }
    }
    view.PushUInt(written);
    return 1;
}

// Gives scripts the SEEK_SET, SEEK_CUR and SEEK_END values for seek.
void ScriptableStream::PublishScriptConstants(LuaStackView& view)
{
    PublishConstants(view, {
        {"SEEK_SET", STREAM_SEEK_SET},
        {"SEEK_CUR", STREAM_SEEK_CUR},
        {"SEEK_END", STREAM_SEEK_END},
    });
}

void ScriptableStream::RegisterScriptMethods(LuaStackView& view)
{
    // writeU8 is registered with write8, so both go through the S8 encoding.
    static const luaL_Reg methods[] = {
        {"flush", &ScriptableStream::flush},
        {"getCursor", &ScriptableStream::getCursor},
        {"getLength", &ScriptableStream::getLength},
        {"read", &ScriptableStream::read},
        {"read8", &ScriptableStream::read8},
        {"read16", &ScriptableStream::read16},
        {"read32", &ScriptableStream::read32},
        {"readU8", &ScriptableStream::readU8},
        {"readU16", &ScriptableStream::readU16},
        {"readU32", &ScriptableStream::readU32},
        {"readFloat", &ScriptableStream::readFloat},
        {"readDouble", &ScriptableStream::readDouble},
        {"readFormat", &ScriptableStream::readFormat},
        {"seek", &ScriptableStream::seek},
        {"write", &ScriptableStream::write},
        {"write8", &ScriptableStream::write8},
        {"writeU8", &ScriptableStream::write8},
        {"write16", &ScriptableStream::write16},
        {"write32", &ScriptableStream::write32},
        {"writeU16", &ScriptableStream::writeU16},
        {"writeU32", &ScriptableStream::writeU32},
        {"writeFloat", &ScriptableStream::writeFloat},
        {"writeDouble", &ScriptableStream::writeDouble},
        {"writeFormat", &ScriptableStream::writeFormat},
        {"writeStream", &ScriptableStream::writeStream},
        {nullptr, nullptr},
    };
    // With no library name, luaL_register adds these functions to the table on the stack top.
    luaL_register(view.State(), nullptr, methods);
}
