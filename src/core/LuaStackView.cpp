/*
 * Implements the stack view's helpers over a Lua 5.1 style stack: typed reads that fall back to
 * defaults, pushes, engine userdata creation, table copying and walking, calls under a traceback
 * handler, traceback formatting and byte filters over argument 1. A table walk needs
 * StartTableWalk once, then NextTableEntry with the index it returned. Calls look up the
 * ScriptRuntime in the registry, and they delete its pending objects only when its handler was
 * used. The filters check argument 1 with FilterInput, run it through a stream into a
 * MemoryStream, and push that stream's contents as one string.
 */
#include "core/LuaStackView.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "util/Log.h"
#include "core/DIVALuaObject.h"
#include "core/ScriptRef.h"
#include "core/ScriptRuntime.h"
#include "util/Base64EncodeStream.h"
#include "util/ByteOrder.h"
#include "util/DeflateStream.h"
#include "util/InflateStream.h"
#include "util/MemoryStream.h"
#include "vfs/VfsFile.h"

namespace {

// Letter 'C' stands for a coroutine (a Lua thread). LUA_TNONE is returned for every other letter,
// and VerifyArgTypes skips those letters as wildcards.
int TypeOfLetter(char letter)
{
    switch (letter) {
    case 'B': return LUA_TBOOLEAN;
    case 'C': return LUA_TTHREAD;
    case 'F': return LUA_TFUNCTION;
    case 'L': return LUA_TLIGHTUSERDATA;
    case 'N': return LUA_TNUMBER;
    case 'S': return LUA_TSTRING;
    case 'T': return LUA_TTABLE;
    case 'U': return LUA_TUSERDATA;
    default: return LUA_TNONE;  // accepts anything
    }
}

// Truncation toward zero to the low bits of a two's-complement integer, with
// no undefined behaviour for values out of range.
uint64_t LowBits(double value) { return TruncateToU64Bits(value); }

}  // namespace

// The numbers are the Lua type constants, from LUA_TNONE (-1) to LUA_TTHREAD (8). The thread type
// is reported as "coroutine".
const char* LuaStackView::TypeNameOf(int type)
{
    switch (type) {
    case -1: return "none";
    case 0: return "nil";
    case 1: return "boolean";
    case 2: return "lightuserdata";
    case 3: return "number";
    case 4: return "string";
    case 5: return "table";
    case 6: return "function";
    case 7: return "userdata";
    case 8: return "coroutine";
    default: return "unknown";
    }
}

bool LuaStackView::VerifyArgTypes(int first, const char* signature, bool verbose)
{
    // A relative index is turned into an absolute one so that positions can count upward from it.
    // For example, first -2 with top 5 becomes 4, and the letters then check slots 4, 5, 6 and so
    // on.
    first = NormalizeIndex(first);
    int top = lua_gettop(L_);
    for (int i = 0; signature[i] != '\0'; ++i) {
        int expected = TypeOfLetter(signature[i]);
        if (expected == LUA_TNONE)
            continue;
        int position = first + i;
        // Slots past the top count as nil, so a signature longer than the arguments fails on its
        // first non-wildcard letter there. For example, "SN" with one string argument reports a
        // nil at position 2.
        int found = position > top ? LUA_TNIL : lua_type(L_, position);
        if (found == expected)
            continue;
        if (verbose)
            LogById(L_, DIVA_ParamTypeMismatch_DSS, position, TypeNameOf(expected), TypeNameOf(found));
        return false;
    }
    return true;
}

bool LuaStackView::HasType(int index, int type) const { return lua_type(L_, index) == type; }

bool LuaStackView::IsCallable(int index) const
{
    if (lua_isfunction(L_, index))
        return true;
    // luaL_getmetafield pushes only when the field exists, so the pop is needed on this path
    // alone.
    if (!luaL_getmetafield(L_, index, "__call"))
        return false;
    bool callable = lua_isfunction(L_, -1);
    lua_pop(L_, 1);
    return callable;
}

// Only the address of kTag matters; EnginePayload compares payload tags against it.
const char EngineUserdata::kTag = 0;

void LuaStackView::ClearUserdataPointer(int index)
{
    // The tag is kept, so the userdata is still recognised as an engine payload, but
    // ReadUserdataPointer and object fetches see no object.
    if (EngineUserdata* payload = EnginePayload(index)) {
        payload->object = nullptr;
        payload->record = nullptr;
        payload->cast = nullptr;
    }
}

void LuaStackView::LogBadCast(int index, const char* className)
{
    LogById(L_, DIVA_BadCast_DS, NormalizeIndex(index), className);
}

bool LuaStackView::ReadBool(int index, bool def) const
{
    // Every Read* checks the exact Lua type, so a numeric string such as "3" yields the default
    // instead of being converted.
    return lua_type(L_, index) == LUA_TBOOLEAN ? lua_toboolean(L_, index) != 0 : def;
}

const char* LuaStackView::ReadString(int index, const char* def) const
{
    return lua_type(L_, index) == LUA_TSTRING ? lua_tostring(L_, index) : def;
}

double LuaStackView::ReadDouble(int index, double def) const
{
    return lua_type(L_, index) == LUA_TNUMBER ? lua_tonumber(L_, index) : def;
}

float LuaStackView::ReadFloat(int index, float def) const
{
    return lua_type(L_, index) == LUA_TNUMBER ? NarrowToFloat(lua_tonumber(L_, index)) : def;
}

int8_t LuaStackView::ReadInt8(int index) const
{
    // The value is truncated toward zero and keeps only its low bits. For example, 200 reads as
    // -56 and -1.7 reads as -1.
    return lua_type(L_, index) == LUA_TNUMBER ? int8_t(uint8_t(LowBits(lua_tonumber(L_, index)))) : 0;
}

int16_t LuaStackView::ReadInt16(int index) const
{
    return lua_type(L_, index) == LUA_TNUMBER ? int16_t(uint16_t(LowBits(lua_tonumber(L_, index)))) : 0;
}

int32_t LuaStackView::ReadInt32(int index, int32_t def) const
{
    return lua_type(L_, index) == LUA_TNUMBER ? int32_t(uint32_t(LowBits(lua_tonumber(L_, index)))) : def;
}

uint16_t LuaStackView::ReadUInt16(int index, uint16_t def) const
{
    return lua_type(L_, index) == LUA_TNUMBER ? uint16_t(LowBits(lua_tonumber(L_, index))) : def;
}

uint32_t LuaStackView::ReadUInt32(int index, uint32_t def) const
{
    return lua_type(L_, index) == LUA_TNUMBER ? uint32_t(LowBits(lua_tonumber(L_, index))) : def;
}

uint64_t LuaStackView::ReadUInt64(int index) const
{
    return lua_type(L_, index) == LUA_TNUMBER ? LowBits(lua_tonumber(L_, index)) : 0;
}

LuaStackView::Vec3f LuaStackView::GetVec3(int index) const
{
    return {ReadFloat(index, 0), ReadFloat(index + 1, 0), ReadFloat(index + 2, 0)};
}

LuaStackView::Box3f LuaStackView::ReadBox3D(int index) const
{
    // The six slots are read as x, y, z of one corner, then of the other, and each axis is sorted
    // afterwards. For example, x values 5 and 2 give xMin 2 and xMax 5. A NaN fails both
    // comparisons and stays where it was read.
    Box3f box{ReadFloat(index, 0), ReadFloat(index + 1, 0), ReadFloat(index + 2, 0),
              ReadFloat(index + 3, 0), ReadFloat(index + 4, 0), ReadFloat(index + 5, 0)};
    if (box.xMin > box.xMax) std::swap(box.xMin, box.xMax);
    if (box.yMin > box.yMax) std::swap(box.yMin, box.yMax);
    if (box.zMin > box.zMax) std::swap(box.zMin, box.zMax);
    return box;
}

std::string LuaStackView::ReadPathField() const
{
    lua_getfield(L_, -1, "mPath");
    // The text is copied into the std::string before the field is popped, unlike
    // ReadFilenameField, which returns Lua's own pointer.
    std::string path = lua_type(L_, -1) == LUA_TSTRING ? lua_tostring(L_, -1) : "";
    lua_pop(L_, 1);
    return path;
}

float LuaStackView::ReadFloatField(const char* name, float def) const
{
    // A userdata on top yields the default, even if its metatable would provide the field.
    if (!lua_istable(L_, -1))
        return def;
    lua_getfield(L_, -1, name);
    const float value = ReadFloat(-1, def);
    lua_pop(L_, 1);
    return value;
}

uint32_t LuaStackView::ReadUInt32Field(const char* name, uint32_t def) const
{
    if (!lua_istable(L_, -1))
        return def;
    lua_getfield(L_, -1, name);
    const uint32_t value = ReadUInt32(-1, def);
    lua_pop(L_, 1);
    return value;
}

int32_t LuaStackView::ReadInt32Field(const char* name, int32_t def) const
{
    if (!lua_istable(L_, -1))
        return def;
    lua_getfield(L_, -1, name);
    const int32_t value = ReadInt32(-1, def);
    lua_pop(L_, 1);
    return value;
}

// The returned text stays valid while the table on top holds the field.
const char* LuaStackView::ReadFilenameField(const char* def) const
{
    lua_getfield(L_, -1, "mFilename");
    const char* name = lua_type(L_, -1) == LUA_TSTRING ? lua_tostring(L_, -1) : def;
    lua_pop(L_, 1);
    return name;
}

bool LuaStackView::PushIndexedIfType(int key, int type)
{
    // The table is expected on top; after the key is pushed it sits at -2. On true the value is
    // left on top for the caller to pop; on false the stack is as it was.
    lua_pushinteger(L_, key);
    lua_gettable(L_, -2);
    if (lua_type(L_, -1) == type)
        return true;
    lua_pop(L_, 1);
    return false;
}

void LuaStackView::PushCString(const char* text)
{
    if (text)
        lua_pushstring(L_, text);
    else
        lua_pushnil(L_);
}

void LuaStackView::NewPointerUserdata(DIVALuaObject* object)
{
    // A null object still gets the tag, which makes a detached engine userdata.
    EngineUserdata payload{object, &EngineUserdata::kTag, nullptr, nullptr};
    if (object) {
        RTTIBase* root = object;
        // Record and cast are taken through the RTTIBase view, so they describe the object's
        // most-derived class.
        payload.record = root->GetTypeRecord();
        payload.cast = root->GetCastPointer();
    }
    // The block is exactly sizeof(EngineUserdata), which EnginePayload requires before it trusts
    // the tag.
    new (lua_newuserdata(L_, sizeof payload)) EngineUserdata(payload);
}

ScriptRef LuaStackView::StrongRefToTop()
{
    ScriptRef ref;
    // The strong and weak forms differ only in the flag passed to Assign.
    ref.Assign(*this, -1, false);
    return ref;
}

ScriptRef LuaStackView::WeakRefToTop()
{
    ScriptRef ref;
    ref.Assign(*this, -1, true);
    return ref;
}

void LuaStackView::PushShallowCopy(int index)
{
    // The index is made absolute first, because the pushes below would shift a negative index.
    index = NormalizeIndex(index);
    if (lua_type(L_, index) != LUA_TTABLE) {
        lua_pushnil(L_);
        return;
    }
    lua_newtable(L_);
    int copy = lua_gettop(L_);
    lua_pushnil(L_);
    // Each pass starts with key and value on the stack. The key is copied and the value moved
    // above the copy, so settable stores copy[key] = value and leaves the original key for
    // lua_next.
    while (lua_next(L_, index) != 0) {
        lua_pushvalue(L_, -2);
        lua_insert(L_, -2);
        lua_settable(L_, copy);
    }
    // The metatable is shared with the source, not copied. Every call pushes exactly one value:
    // the copy or nil.
    if (lua_getmetatable(L_, index))
        lua_setmetatable(L_, copy);
}

void LuaStackView::SwapTop() { lua_insert(L_, -2); }

namespace {
bool TopTakesFields(lua_State* L)
{
    int type = lua_type(L, -1);
    return type == LUA_TTABLE || type == LUA_TUSERDATA;
}
}  // namespace

void LuaStackView::WriteFieldInt(const char* name, int32_t value)
{
    // The Write* methods do nothing unless the top is a table or userdata. A userdata takes the
    // field through its metatable. The target stays on top afterwards.
    if (!TopTakesFields(L_)) return;
    lua_pushnumber(L_, value);
    lua_setfield(L_, -2, name);
}

void LuaStackView::WriteFieldUnsigned(const char* name, uint32_t value)
{
    if (!TopTakesFields(L_)) return;
    lua_pushnumber(L_, value);
    lua_setfield(L_, -2, name);
}

void LuaStackView::WriteFieldFloat(const char* name, float value)
{
    if (!TopTakesFields(L_)) return;
    lua_pushnumber(L_, value);
    lua_setfield(L_, -2, name);
}

void LuaStackView::WriteFieldString(const char* name, const char* value)
{
    if (!TopTakesFields(L_)) return;
    PushCString(value);
    lua_setfield(L_, -2, name);
}

int LuaStackView::StartTableWalk(int tableIndex)
{
    tableIndex = NormalizeIndex(tableIndex);
    // Of the three placeholders, NextTableEntry pops two and passes the one left as the starting
    // nil key to lua_next. The returned absolute index must be passed to NextTableEntry, because
    // the stack grows during the walk.
    lua_checkstack(L_, 3);
    lua_pushnil(L_);
    lua_pushnil(L_);
    lua_pushnil(L_);
    return tableIndex;
}

bool LuaStackView::NextTableEntry(int tableIndex)
{
    // This pops the previous value and key copy, leaving the original key for lua_next. The copy
    // exists so that the caller may convert it, for example with lua_tostring, without confusing
    // lua_next. When the walk ends, lua_next has popped the key and nothing of the walk remains.
    lua_pop(L_, 2);
    if (lua_next(L_, tableIndex) == 0)
        return false;
    lua_pushvalue(L_, -2);
    lua_insert(L_, -2);
    return true;
}

int LuaStackView::CallUnderHandler(int arguments, int results, bool protect)
{
    ScriptRuntime* runtime = RegistryHas<ScriptRuntime>() ? Registry<ScriptRuntime>() : nullptr;
    // The function's slot is computed before any handler is pushed.
    int function = lua_gettop(L_) - arguments;
    if (!runtime || !runtime->PushBuiltinTraceback(*this)) {
        if (!protect) {
            // Unprotected: an error propagates out of this call, and pending deletes are not run.
            lua_call(L_, arguments, results);
            return 0;
        }
        int status = lua_pcall(L_, arguments, results, 0);
        if (status != 0) {
            // In the protected fallback the error is logged and popped, so only the status reports
            // it.
            const char* message = lua_tostring(L_, -1);
            LogText(L_, "%s", message ? message : "(error object is not a string)");
            lua_pop(L_, 1);
        }
        return status;
    }
    // The handler pushed on top is moved beneath the function, so `function` now indexes the
    // handler.
    lua_insert(L_, function);
    int status = lua_pcall(L_, arguments, results, function);
    if (status == 0)
        lua_remove(L_, function);
    else
        lua_settop(L_, function - 1);
    if (runtime->HasPendingDeletes())
        runtime->DeletePendingObjects();
    return status;
}

void LuaStackView::InstallModule()
{
    // The loader must be on top. It is stored as package.preload.diva and called with "diva", and
    // its result goes to package.loaded.diva. The loader is still on the stack afterwards.
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "preload");
    lua_pushvalue(L_, -3);
    lua_setfield(L_, -2, "diva");
    lua_pop(L_, 1);  // preload
    lua_pushvalue(L_, -2);
    lua_pushstring(L_, "diva");
    lua_pcall(L_, 1, 1, 0);
    lua_getfield(L_, -2, "loaded");
    lua_insert(L_, -2);
    lua_setfield(L_, -2, "diva");
    lua_pop(L_, 2);  // loaded, package
}

// Writes up to the first 12 levels, then, when the stack is deeper than the
// level reached plus 11, a marker and the last ten levels.
void LuaStackView::FormatTraceback(int level, std::string& text) const
{
    lua_State* L = L_;
    // A thread in slot 1 is traced in place of the current state.
    if (lua_type(L_, 1) == LUA_TTHREAD)
        L = lua_tothread(L_, 1);
    text.clear();
    text += "stack traceback:";
    constexpr int kFirstPart = 12;
    constexpr int kLastPart = 10;
    bool firstPart = true;
    lua_Debug ar;
    char line[64];
    while (lua_getstack(L, level, &ar)) {
        if (firstPart && level >= kFirstPart) {
            firstPart = false;
            // If level + 11 exists, the stack is too deep to print whole. The marker is written,
            // then the level advances until level + 10 no longer exists. With 30 levels starting
            // at 0, levels 0–11 are printed, then "...", then levels 20–29. The last getstack
            // refills `ar`, which the probes overwrote.
            if (lua_getstack(L, level + kFirstPart - 1, &ar)) {
                text += "\n\t...";
                while (lua_getstack(L, level + kLastPart, &ar))
                    ++level;
                lua_getstack(L, level, &ar);
            } else {
                lua_getstack(L, level, &ar);
            }
        }
        lua_getinfo(L, "Snl", &ar);
        text += "\n\t";
        text += ar.short_src;
        if (ar.currentline > 0) {
            std::snprintf(line, sizeof line, ":%d", ar.currentline);
            text += line;
        }
        // The cases, in order: a named function, the main chunk, a C function or tail call, or
        // else a Lua function shown by where it was defined.
        if (*ar.namewhat != '\0') {
            text += " in function '";
            text += ar.name ? ar.name : "?";
            text += "'";
        } else if (*ar.what == 'm') {
            text += " in main chunk";
        } else if (*ar.what == 'C' || *ar.what == 't') {
            text += " ?";
        } else {
            std::snprintf(line, sizeof line, ":%d>", ar.linedefined);
            text += " in function <";
            text += ar.short_src;
            text += line;
        }
        ++level;
    }
    text += "\n";
}

void LuaStackView::WriteTraceback(VfsFile* file, int level) const
{
    // One buffer is shared by all calls, so its 2048 reserved bytes are allocated once.
    static std::string text;
    if (text.capacity() < 2048)
        text.reserve(2048);
    FormatTraceback(level, text);
    if (!file)
        std::fputs(text.c_str(), stdout);
    else if (!file->isArchive)
        VfsWrite(text.data(), 1, text.size(), file);
}

bool LuaStackView::WriteTopMessage(VfsFile* file)
{
    int type = lua_type(L_, -1);
    // Values other than strings and numbers are dropped unwritten. The top is popped in every
    // case, and true is always returned.
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        if (!file)
            std::printf("-- %s\n", lua_tostring(L_, -1));
        else
            VfsPrintf(file, "-- %s\n", lua_tostring(L_, -1));
    }
    lua_pop(L_, 1);
    return true;
}

namespace {

// Argument 1 as filter input: a non-empty string whose length a stream can
// hold (all bits set would read as an unknown length).
bool FilterInput(lua_State* L, const char*& bytes, uint32_t& length)
{
    if (lua_type(L, 1) != LUA_TSTRING)
        return false;
    size_t size = 0;
    bytes = lua_tolstring(L, 1, &size);
    if (size == 0 || size >= kStreamUnknownLength)
        return false;
    length = uint32_t(size);
    return true;
}

}  // namespace

bool LuaStackView::PushStreamContents(MemoryStream& stream)
{
    const uint32_t length = stream.GetLength();
    // At least one byte is allocated, so an empty stream still has a block, and the result is an
    // empty string.
    std::unique_ptr<char[]> block(new (std::nothrow) char[length == 0 ? 1 : length]);
    if (!block)
        return false;
    stream.SetCursor(0);
    // Reading starts from offset 0 wherever the cursor stood. Only the bytes actually read are
    // pushed.
    const uint32_t got = stream.ReadBytes(block.get(), length);
    lua_pushlstring(L_, block.get(), got);
    return true;
}

bool LuaStackView::PushFilteredByWriter(FilterStream& writer)
{
    const char* bytes = nullptr;
    uint32_t length = 0;
    if (!FilterInput(L_, bytes, length))
        return false;
    MemoryStream output;
    // Failure of the writer pass (a negative result) or of the push leaves nothing on the stack.
    return FilterThroughWriter(writer, bytes, length, output) >= 0 && PushStreamContents(output);
}

bool LuaStackView::PushFilteredByReader(FilterStream& reader)
{
    const char* bytes = nullptr;
    uint32_t length = 0;
    if (!FilterInput(L_, bytes, length))
        return false;
    MemoryStream output;
    return FilterThroughReader(reader, bytes, length, output) && PushStreamContents(output);
}

bool LuaStackView::PushBase64Encoded()
{
    Base64EncodeStream encoder;
    return PushFilteredByWriter(encoder);
}

bool LuaStackView::PushDeflated(int level, int windowBits)
{
    DeflateStream deflater;
    // The level and window bits are set on the stream before the writer pass uses it.
    deflater.level = level;
    deflater.windowBits = windowBits;
    return PushFilteredByWriter(deflater);
}

bool LuaStackView::PushInflated(int windowBits)
{
    InflateStream inflater;
    inflater.windowBits = windowBits;
    return PushFilteredByReader(inflater);
}
