/*
 * Script bindings for the data buffer. Each conversion function looks at argument 1: a string
 * makes it a class function that pushes a new string, and a buffer makes it convert that buffer in
 * place and return nothing. The accessors read the bytes under a lock. load and save run
 * synchronously through the buffer-file helpers, while loadAsync and saveAsync pass the buffer to
 * a new IO action and return that action. The class table gets only the five conversions; the
 * method table adds the accessors and the file operations.
 */
#include "data/DIVADataBuffer.h"

#include "data/DIVADataIOAction.h"

#include "util/Base64DecodeStream.h"
#include "util/MemoryStream.h"
#include "util/TextUtil.h"
#include "vfs/BufferFiles.h"

namespace {

// Used by deflate when argument 2 is absent.
constexpr int kDefaultLevel = 9;
// Used by deflate (argument 3) and inflate (argument 2) when that argument is absent.
constexpr int kDefaultWindowBits = -15;
// Bytes per line of the generated header when toCppHeader gets no argument 3.
constexpr uint32_t kDefaultBytesPerLine = 12;

// Only argument 1 decides between the class form and the in-place form.
bool IsStringForm(lua_State* L)
{
    return lua_type(L, 1) == LUA_TSTRING;
}

// A string of a length streams can hold (all bits set means unknown).
const char* StreamableString(lua_State* L, int index, uint32_t& length)
{
    // The type is checked before lua_tolstring, because lua_tolstring would turn a number into
    // text; numbers are refused here.
    if (lua_type(L, index) != LUA_TSTRING)
        return nullptr;
    size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    // Sizes at or above the reserved value are refused, so the 32-bit length never truncates and
    // never equals the reserved value.
    if (size >= kStreamUnknownLength)
        return nullptr;
    length = uint32_t(size);
    return text;
}

// A file name argument: a string, or a number as its text; else null.
const char* FileNameArgument(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    // lua_tostring converts a number in place on the stack, so a name given as 7 becomes "7" and
    // argument 2 itself turns into a string.
    return type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, index) : nullptr;
}

// loadAsync and saveAsync: a started action, returned to the script.
int StartAsync(lua_State* L, uint32_t request)
{
    LuaStackView view(L);
    DIVADataBuffer* self = ScriptSelf<DIVADataBuffer>(view, "US");
    const char* path = FileNameArgument(L, 2);
    if (!self || !path)
        return 0;
    // Start leaves the action's userdata on the stack, and the return of 1 hands it to the script.
    DIVADataIOAction::Start(view, self, path, request);
    return 1;
}

// The header is built in memory first and pushed whole; the result is false when the push fails.
bool PushCppHeader(LuaStackView& view, const char* name, const void* data, uint32_t size, uint32_t columns)
{
    MemoryStream text;
    WriteCHeader(text, name, data, size, columns);
    return view.PushStreamContents(text);
}

}  // namespace

DIVADataBuffer::DIVADataBuffer()
{
    // Records the type together with its DIVALuaObject base.
    DeclareTypeRecord<DIVADataBuffer, DIVALuaObject>(this);
}

DIVADataBuffer::~DIVADataBuffer() = default;

bool DIVADataBuffer::SetFromString(LuaStackView& view, int index)
{
    uint32_t length = 0;
    const char* text = StreamableString(view.State(), index, length);
    // False when the argument is not a string, is too long for a stream, or SetBytes refuses the
    // bytes.
    return text && SetBytes(text, length);
}

// Script face ------------------------------------------------------------------

int DIVADataBuffer::base64Decode(lua_State* L)
{
    LuaStackView view(L);
    if (IsStringForm(L)) {
        Base64DecodeStream decoder;
        // Pushes the decoded string, and returns 1 only when that push succeeds; a failure returns
        // nothing.
        return view.PushFilteredByReader(decoder) ? 1 : 0;
    }
    DIVADataBuffer* self = view.GetObject<DIVADataBuffer>(1);
    if (!self)
        return 0;
    // An optional string argument 2 first replaces the bytes. When that replacement fails, the
    // call stops and the old bytes are left undecoded; a non-string argument 2 is ignored and the
    // current bytes are decoded.
    if (lua_type(L, 2) == LUA_TSTRING && !self->SetFromString(view, 2))
        return 0;
    // The in-place form returns nothing, so scripts read the result with getString.
    self->Base64Decode();
    return 0;
}

int DIVADataBuffer::base64Encode(lua_State* L)
{
    LuaStackView view(L);
    if (IsStringForm(L))
        return view.PushBase64Encoded() ? 1 : 0;
    DIVADataBuffer* self = view.GetObject<DIVADataBuffer>(1);
    if (!self)
        return 0;
    // Same order as in base64Decode: the string replaces the bytes before encoding, and a failed
    // replacement skips the encoding.
    if (lua_type(L, 2) == LUA_TSTRING && !self->SetFromString(view, 2))
        return 0;
    self->Base64Encode();
    return 0;
}

int DIVADataBuffer::deflate(lua_State* L)
{
    LuaStackView view(L);
    // Both parameters are read before the branch so that both forms share them; here argument 2 is
    // the level, not a replacement string.
    const int level = view.ReadInt32(2, kDefaultLevel);
    const int windowBits = view.ReadInt32(3, kDefaultWindowBits);
    if (IsStringForm(L))
        return view.PushDeflated(level, windowBits) ? 1 : 0;
    if (DIVADataBuffer* self = view.GetObject<DIVADataBuffer>(1))
        self->Deflate(level, windowBits);
    return 0;
}

int DIVADataBuffer::inflate(lua_State* L)
{
    LuaStackView view(L);
    // For inflate, argument 2 is the window bits.
    const int windowBits = view.ReadInt32(2, kDefaultWindowBits);
    if (IsStringForm(L))
        return view.PushInflated(windowBits) ? 1 : 0;
    if (DIVADataBuffer* self = view.GetObject<DIVADataBuffer>(1))
        self->Inflate(windowBits);
    return 0;
}

int DIVADataBuffer::toCppHeader(lua_State* L)
{
    LuaStackView view(L);
    const char* name = view.ReadString(2, "");
    const uint32_t columns = view.ReadUInt32(3, kDefaultBytesPerLine);
    // A missing or empty name yields nothing, in both forms.
    if (*name == '\0')
        return 0;
    if (lua_type(L, 1) == LUA_TSTRING) {
        uint32_t length = 0;
        const char* text = StreamableString(L, 1, length);
        // An empty string also yields nothing, and so does a string too long for a stream.
        return text && length != 0 && PushCppHeader(view, name, text, length, columns) ? 1 : 0;
    }
    DIVADataBuffer* buffer = view.GetObject<DIVADataBuffer>(1);
    if (!buffer)
        return 0;
    // The lock lasts for the scope, so the data and size stay fixed while the header is written,
    // and the bytes unlock on return.
    LockedBytes bytes(*buffer);
    return PushCppHeader(view, name, bytes.Data(), bytes.Size(), columns) ? 1 : 0;
}

int DIVADataBuffer::getSize(lua_State* L)
{
    LuaStackView view(L);
    DIVADataBuffer* self = ScriptSelf<DIVADataBuffer>(view, "U");
    if (!self)
        return 0;
    view.PushUInt(self->GetSize());
    return 1;
}

int DIVADataBuffer::getString(lua_State* L)
{
    LuaStackView view(L);
    DIVADataBuffer* self = ScriptSelf<DIVADataBuffer>(view, "U");
    if (!self)
        return 0;
    LockedBytes bytes(*self);
    // The byte count is passed, so zero bytes inside the data are kept in the string.
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    return 1;
}

int DIVADataBuffer::load(lua_State* L)
{
    LuaStackView view(L);
    DIVADataBuffer* self = ScriptSelf<DIVADataBuffer>(view, "US");
    if (!self)
        return 0;
    const char* path = FileNameArgument(L, 2);
    // Pushes false when the name is missing or the load fails.
    lua_pushboolean(L, path && LoadBufferFile(*self, path));
    return 1;
}

int DIVADataBuffer::loadAsync(lua_State* L)
{
    return StartAsync(L, DIVADataIOAction::STATE_LOAD_REQUESTED);
}

int DIVADataBuffer::save(lua_State* L)
{
    LuaStackView view(L);
    DIVADataBuffer* self = ScriptSelf<DIVADataBuffer>(view, "US");
    if (!self)
        return 0;
    const char* path = FileNameArgument(L, 2);
    // Pushes false when the name is missing or the save fails, and true otherwise.
    lua_pushboolean(L, path && SaveBufferFile(*self, path));
    return 1;
}

int DIVADataBuffer::saveAsync(lua_State* L)
{
    return StartAsync(L, DIVADataIOAction::STATE_SAVE_REQUESTED);
}

int DIVADataBuffer::setString(lua_State* L)
{
    LuaStackView view(L);
    // The result of SetFromString is dropped; setString returns nothing either way.
    if (DIVADataBuffer* self = ScriptSelf<DIVADataBuffer>(view, "US"))
        self->SetFromString(view, 2);
    return 0;
}

void DIVADataBuffer::PublishScriptConstants(LuaStackView& view)
{
    // Class-level functions: only the conversions, which take a string as argument 1.
    static const luaL_Reg functions[] = {
        {"base64Decode", &DIVADataBuffer::base64Decode},
        {"base64Encode", &DIVADataBuffer::base64Encode},
        {"deflate", &DIVADataBuffer::deflate},
        {"inflate", &DIVADataBuffer::inflate},
        {"toCppHeader", &DIVADataBuffer::toCppHeader},
        {nullptr, nullptr},
    };
    // With a null library name, luaL_register puts the functions into the table at the top of the
    // stack.
    luaL_register(view.State(), nullptr, functions);
}

void DIVADataBuffer::RegisterScriptMethods(LuaStackView& view)
{
    // Methods of buffer instances; the conversions here act in place on self.
    static const luaL_Reg methods[] = {
        {"base64Decode", &DIVADataBuffer::base64Decode},
        {"base64Encode", &DIVADataBuffer::base64Encode},
        {"deflate", &DIVADataBuffer::deflate},
        {"getSize", &DIVADataBuffer::getSize},
        {"getString", &DIVADataBuffer::getString},
        {"inflate", &DIVADataBuffer::inflate},
        {"load", &DIVADataBuffer::load},
        {"loadAsync", &DIVADataBuffer::loadAsync},
        {"save", &DIVADataBuffer::save},
        {"saveAsync", &DIVADataBuffer::saveAsync},
        {"setString", &DIVADataBuffer::setString},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
