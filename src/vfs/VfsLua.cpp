/*
 * Implements Lua's io library and file methods on VfsFile handles, and replaces os.remove and
 * os.rename. Each Lua file is a LuaFileHandle userdata under one metatable. Standard handles hold
 * no file of their own and resolve VfsStdin, VfsStdout or VfsStderr on each use. The io functions
 * share one upvalue, a table whose slots kInput and kOutput hold the default input and output
 * handles. Read and write requests go through ReadFormats and WriteValues. Failures follow Lua's
 * convention of nil, message and errno through PushResult.
 */
#include "vfs/VfsLua.h"

#include <lua.hpp>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/DiskFiles.h"
#include "util/ByteOrder.h"
#include "vfs/VfsFile.h"
#include "vfs/VfsScanf.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// Registry key of the shared metatable; luaL_checkudata and IoType compare against it.
const char* const kHandleType = "VfsFile*";
constexpr int kInput = 1;   // slots of the default-files table
constexpr int kOutput = 2;

enum class HandleKind : uint8_t { File, Pipe, Standard };

// The userdata of a Lua file. Standard files are looked up on every use, so
// they follow the virtual file system's own standard handles.
struct LuaFileHandle {
    // Null once closed; stays null for Standard handles, which use standardIndex instead.
    VfsFile* file;
    HandleKind kind;
    int standardIndex;  // 0 stdin, 1 stdout, 2 stderr
};

// Because of this lookup, a standard handle reads as closed after VfsShutdown.
VfsFile* CurrentFile(const LuaFileHandle* h)
{
    if (h->kind != HandleKind::Standard)
        return h->file;
    switch (h->standardIndex) {
    case 0: return VfsStdin();
    case 1: return VfsStdout();
    default: return VfsStderr();
    }
}

LuaFileHandle* CheckHandle(lua_State* L, int index)
{
    return static_cast<LuaFileHandle*>(luaL_checkudata(L, index, kHandleType));
}

// luaL_error does not return, so callers always get a non-null file.
VfsFile* CheckOpenFile(lua_State* L, int index)
{
    VfsFile* f = CurrentFile(CheckHandle(L, index));
    if (!f)
        luaL_error(L, "attempt to use a closed file");
    return f;
}

// The userdata is pushed with a null file before any open. If the open then fails or raises, __gc
// finds nothing to close.
LuaFileHandle* NewHandle(lua_State* L, HandleKind kind = HandleKind::File, int standardIndex = 0)
{
    auto* h = static_cast<LuaFileHandle*>(lua_newuserdata(L, sizeof(LuaFileHandle)));
    h->file = nullptr;
    h->kind = kind;
    h->standardIndex = standardIndex;
    luaL_getmetatable(L, kHandleType);
    lua_setmetatable(L, -2);
    return h;
}

// errno is read first, because the pushes below may change it. A failure returns three values, for
// example nil, "name: No such file or directory" and the code.
int PushResult(lua_State* L, bool ok, const char* filename)
{
    const int en = errno;
    if (ok) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushnil(L);
    if (filename)
        lua_pushfstring(L, "%s: %s", filename, std::strerror(en));
    else
        lua_pushstring(L, std::strerror(en));
    lua_pushinteger(L, en);
    return 3;
}

// Raises through luaL_argerror and does not return.
void FileError(lua_State* L, int arg, const char* filename)
{
    lua_pushfstring(L, "%s: %s", filename, std::strerror(errno));
    luaL_argerror(L, arg, lua_tostring(L, -1));
}

// A Lua number as a count: truncated, negative numbers wrapping to huge ones
// as the C conversion of Lua's own library does, without undefined behaviour.
size_t NumberToSize(lua_Number n)
{
    return size_t(TruncateToU64Bits(n));
}

// A read count: counts no file holds (NaN, 2^64 and beyond, negative ones)
// read to the end, as they do in Lua's own library.
size_t NumberToReadCount(lua_Number n)
{
    // n == n is false only for NaN. For example, -0.5 truncates to 0 and tests for the end, while
    // -1 reads everything.
    if (!(n == n) || n >= 18446744073709551616.0 || n <= -1.0)
        return SIZE_MAX;
    return NumberToSize(n);
}

// NaN is for the caller to refuse.
long NumberToLong(lua_Number n)
{
    // Clamps before converting, since casting an out-of-range double to long is undefined. For
    // example, 1e30 becomes LONG_MAX.
    if (n >= double(LONG_MAX))
        return LONG_MAX;
    if (n <= double(LONG_MIN))
        return LONG_MIN;
    return long(n);
}

// Closes the handle at index 1.
int AuxClose(lua_State* L)
{
    // Expects the handle at index 1. A standard handle returns nil and a message with no error
    // code. A pipe's close counts as success for any result but -1, a file's only for 0.
    LuaFileHandle* h = CheckHandle(L, 1);
    if (h->kind == HandleKind::Standard) {
        lua_pushnil(L);
        lua_pushliteral(L, "cannot close standard file");
        return 2;
    }
    const bool pipe = h->kind == HandleKind::Pipe;
    const int result = VfsClose(h->file);
    h->file = nullptr;
    return PushResult(L, pipe ? result != -1 : result == 0, nullptr);
}

// The default input or output, left on the stack.
VfsFile* DefaultFile(lua_State* L, int slot)
{
    // Upvalue 1 is the defaults table. The handle stays on the stack, and IoRead and IoWrite pop
    // it.
    lua_rawgeti(L, lua_upvalueindex(1), slot);
    VfsFile* f = CurrentFile(static_cast<LuaFileHandle*>(lua_touserdata(L, -1)));
    if (!f)
        luaL_error(L, "standard %s file is closed", slot == kInput ? "input" : "output");
    return f;
}

bool ReadNumber(lua_State* L, VfsFile* f)
{
    double d;
    if (VfsScanf(f, LUA_NUMBER_SCAN, &d) == 1) {
        lua_pushnumber(L, d);
        return true;
    }
    lua_pushnil(L);
    return false;
}

// Implements read(0): pushes an empty string and succeeds unless the next byte is the end.
// ReadFormats turns a failure into nil.
bool TestEof(lua_State* L, VfsFile* f)
{
    const int c = VfsGetc(f);
    VfsUngetc(c, f);
    lua_pushlstring(L, nullptr, 0);
    return c != EOF;
}

// Reads in pieces of up to LUAL_BUFFERSIZE - 1 bytes. A piece without a final newline means the
// line continues, and the newline itself is not kept. At the end, the result counts as a line only
// if it holds some bytes.
bool ReadLine(lua_State* L, VfsFile* f)
{
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (;;) {
        char* p = luaL_prepbuffer(&b);
        if (!VfsGets(p, LUAL_BUFFERSIZE, f)) {
            luaL_pushresult(&b);
            return lua_objlen(L, -1) > 0;
        }
        const size_t l = std::strlen(p);
        if (l == 0 || p[l - 1] != '\n') {
            luaL_addsize(&b, l);
        } else {
            luaL_addsize(&b, l - 1);
            luaL_pushresult(&b);
            return true;
        }
    }
}

// Stops when n bytes have arrived or a read comes up short. For example, asking for 5 with 3 left
// gets "abc" and succeeds, because something was read.
bool ReadChars(lua_State* L, VfsFile* f, size_t n)
{
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    size_t chunk = LUAL_BUFFERSIZE;
    size_t got;
    do {
        char* p = luaL_prepbuffer(&b);
        if (chunk > n)
            chunk = n;
        got = VfsRead(p, 1, chunk, f);
        luaL_addsize(&b, got);
        n -= got;
    } while (n > 0 && got == chunk);
    luaL_pushresult(&b);
    return n == 0 || lua_objlen(L, -1) > 0;
}

// Reads the formats at first.. of the stack; one result per format, nil from
// the first that fails.
int ReadFormats(lua_State* L, VfsFile* f, int first)
{
    // n is the stack slot of the next result, so n - first is the result count; with no formats,
    // one line is read and one result returned. Clearing the error flag first makes VfsError
    // reflect this call only. The loop stops after the first failing format.
    int nargs = lua_gettop(L) - first + 1;
    bool success;
    int n;
    VfsClearerr(f);
    if (nargs <= 0) {
        success = ReadLine(L, f);
        n = first + 1;
    } else {
        luaL_checkstack(L, nargs + LUA_MINSTACK, "too many arguments");
        success = true;
        for (n = first; nargs-- && success; n++) {
            if (lua_type(L, n) == LUA_TNUMBER) {
                const size_t count = NumberToReadCount(lua_tonumber(L, n));
                success = count == 0 ? TestEof(L, f) : ReadChars(L, f, count);
                continue;
            }
            const char* p = lua_tostring(L, n);
            luaL_argcheck(L, p && p[0] == '*', n, "invalid option");
            switch (p[1]) {
            case 'n': success = ReadNumber(L, f); break;
            case 'l': success = ReadLine(L, f); break;
            // "*a" succeeds even at the end, returning an empty string.
            case 'a':
                ReadChars(L, f, SIZE_MAX);
                success = true;
                break;
            default: return luaL_argerror(L, n, "invalid format");
            }
        }
    }
    // An I/O error returns nil, message and errno in place of whatever was read.
    if (VfsError(f))
        return PushResult(L, false, nullptr);
    if (!success) {
        // The value the failing format pushed is replaced by nil.
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return n - first;
}

// After the first failure, later values are still type-checked but no longer written, because of
// the short-circuit.
int WriteValues(lua_State* L, VfsFile* f, int arg)
{
    int nargs = lua_gettop(L) - arg + 1;
    bool status = true;
    for (; nargs-- > 0; arg++) {
        if (lua_type(L, arg) == LUA_TNUMBER) {
            status = status && VfsPrintf(f, LUA_NUMBER_FMT, lua_tonumber(L, arg)) > 0;
        } else {
            size_t l;
            const char* s = luaL_checklstring(L, arg, &l);
            status = status && VfsWrite(s, 1, l, f) == l;
        }
    }
    return PushResult(L, status, nullptr);
}

// Upvalue 1 is the handle and upvalue 2 the close-at-end flag. Returning nothing ends a for loop.
// AuxClose needs the handle at index 1, hence the reset of the stack.
int ReadLineIterator(lua_State* L)
{
    auto* h = static_cast<LuaFileHandle*>(lua_touserdata(L, lua_upvalueindex(1)));
    VfsFile* f = CurrentFile(h);
    if (!f)
        return luaL_error(L, "file is already closed");
    const bool success = ReadLine(L, f);
    if (VfsError(f))
        return luaL_error(L, "%s", std::strerror(errno));
    if (success)
        return 1;
    if (lua_toboolean(L, lua_upvalueindex(2))) {
        lua_settop(L, 0);
        lua_pushvalue(L, lua_upvalueindex(1));
        AuxClose(L);
    }
    return 0;
}

void PushLinesIterator(lua_State* L, int handleIndex, bool closeAtEnd)
{
    lua_pushvalue(L, handleIndex);
    lua_pushboolean(L, closeAtEnd);
    lua_pushcclosure(L, ReadLineIterator, 2);
}

// File methods.

int FileClose(lua_State* L)
{
    // A closed handle raises an error here; an open standard handle gets AuxClose's refusal.
    CheckOpenFile(L, 1);
    return AuxClose(L);
}

int FileFlush(lua_State* L)
{
    return PushResult(L, VfsFlush(CheckOpenFile(L, 1)) == 0, nullptr);
}

int FileLines(lua_State* L)
{
    CheckOpenFile(L, 1);
    PushLinesIterator(L, 1, false);
    return 1;
}

int FileRead(lua_State* L)
{
    return ReadFormats(L, CheckOpenFile(L, 1), 2);
}

// With the defaults "cur" and 0, this returns the current position. NaN is refused before
// NumberToLong, whose comparisons would let it through.
int FileSeek(lua_State* L)
{
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    static const char* const kNames[] = {"set", "cur", "end", nullptr};
    VfsFile* f = CheckOpenFile(L, 1);
    const int op = luaL_checkoption(L, 2, "cur", kNames);
    const lua_Number offset = luaL_optnumber(L, 3, 0);
    if (offset != offset) {
        errno = EINVAL;
        return PushResult(L, false, nullptr);
    }
    if (VfsSeek(f, NumberToLong(offset), kWhence[op]) != 0)
        return PushResult(L, false, nullptr);
    lua_pushinteger(L, VfsTell(f));
    return 1;
}

// The mode is required, and the size defaults to LUAL_BUFFERSIZE. Archive handles have no C buffer
// to set, so they fail with EBADF.
int FileSetvbuf(lua_State* L)
{
    static const int kModes[] = {_IONBF, _IOFBF, _IOLBF};
    static const char* const kNames[] = {"no", "full", "line", nullptr};
    VfsFile* f = CheckOpenFile(L, 1);
    const int op = luaL_checkoption(L, 2, nullptr, kNames);
    const size_t size = NumberToSize(luaL_optnumber(L, 3, LUAL_BUFFERSIZE));
    if (f->isArchive || !f->file) {
        errno = EBADF;
        return PushResult(L, false, nullptr);
    }
    return PushResult(L, std::setvbuf(f->file, nullptr, kModes[op], size) == 0, nullptr);
}

int FileWrite(lua_State* L)
{
    return WriteValues(L, CheckOpenFile(L, 1), 2);
}

// Standard handles and closed handles are left alone. The stack is cut to the handle so that
// AuxClose finds it at index 1.
int FileGc(lua_State* L)
{
    LuaFileHandle* h = CheckHandle(L, 1);
    if (h->kind != HandleKind::Standard && h->file) {
        lua_settop(L, 1);
        AuxClose(L);
    }
    return 0;
}

int FileToString(lua_State* L)
{
    VfsFile* f = CurrentFile(CheckHandle(L, 1));
    if (f)
        lua_pushfstring(L, "file (%p)", static_cast<void*>(f));
    else
        lua_pushliteral(L, "file (closed)");
    return 1;
}

// io functions; upvalue 1 is the table of the default input and output.

int IoClose(lua_State* L)
{
    if (lua_isnone(L, 1))
        lua_rawgeti(L, lua_upvalueindex(1), kOutput);
    return FileClose(L);
}

int IoFlush(lua_State* L)
{
    return PushResult(L, VfsFlush(DefaultFile(L, kOutput)) == 0, nullptr);
}

// A string opens a new file with mode and raises if the open fails; because lua_tostring converts
// numbers, a number is also taken as a filename. Otherwise the argument must be an open handle.
// Either way the stored default is returned, and with no argument it is returned unchanged.
int SelectDefault(lua_State* L, int slot, const char* mode)
{
    if (!lua_isnoneornil(L, 1)) {
        if (const char* filename = lua_tostring(L, 1)) {
            LuaFileHandle* h = NewHandle(L);
            h->file = VfsOpen(filename, mode);
            if (!h->file)
                FileError(L, 1, filename);
        } else {
            CheckOpenFile(L, 1);
            lua_pushvalue(L, 1);
        }
        lua_rawseti(L, lua_upvalueindex(1), slot);
    }
    lua_rawgeti(L, lua_upvalueindex(1), slot);
    return 1;
}

int IoInput(lua_State* L)
{
    return SelectDefault(L, kInput, "r");
}

int IoOutput(lua_State* L)
{
    return SelectDefault(L, kOutput, "w");
}

// With no name, the default input is moved to index 1 for FileLines, and the file is not closed at
// the end. A named file is opened "r", and its iterator closes it at the end.
int IoLines(lua_State* L)
{
    if (lua_isnoneornil(L, 1)) {
        lua_settop(L, 1);
        lua_rawgeti(L, lua_upvalueindex(1), kInput);
        lua_replace(L, 1);
        return FileLines(L);
    }
    const char* filename = luaL_checkstring(L, 1);
    LuaFileHandle* h = NewHandle(L);
    h->file = VfsOpen(filename, "r");
    if (!h->file)
        FileError(L, 1, filename);
    PushLinesIterator(L, lua_gettop(L), true);
    return 1;
}

// On failure, PushResult's three values are the ones returned. The unused handle holds null and is
// left to the collector.
int IoOpen(lua_State* L)
{
    const char* filename = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    LuaFileHandle* h = NewHandle(L);
    h->file = VfsOpen(filename, mode);
    return h->file ? 1 : PushResult(L, false, filename);
}

int IoPopen(lua_State* L)
{
    const char* command = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    LuaFileHandle* h = NewHandle(L, HandleKind::Pipe);
    h->file = VfsPopen(command, mode);
    return h->file ? 1 : PushResult(L, false, command);
}

int IoRead(lua_State* L)
{
    VfsFile* f = DefaultFile(L, kInput);
    lua_pop(L, 1);
    return ReadFormats(L, f, 1);
}

int IoTmpfile(lua_State* L)
{
    LuaFileHandle* h = NewHandle(L);
    h->file = VfsTmpfile();
    return h->file ? 1 : PushResult(L, false, nullptr);
}

// Returns nil for values without the file metatable. A standard handle reads as "closed file" once
// its VFS handle is gone.
int IoType(lua_State* L)
{
    luaL_checkany(L, 1);
    void* ud = lua_touserdata(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kHandleType);
    if (!ud || !lua_getmetatable(L, 1) || !lua_rawequal(L, -2, -1))
        lua_pushnil(L);
    else if (!CurrentFile(static_cast<LuaFileHandle*>(ud)))
        lua_pushliteral(L, "closed file");
    else
        lua_pushliteral(L, "file");
    return 1;
}

int IoWrite(lua_State* L)
{
    VfsFile* f = DefaultFile(L, kOutput);
    lua_pop(L, 1);
    return WriteValues(L, f, 1);
}

// os functions: files are removed and renamed only in real folders.

int OsRemove(lua_State* L)
{
    const char* filename = luaL_checkstring(L, 1);
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    const std::string p = vfs.GetAbsoluteFilePath(filename);
    if (vfs.FindMount(p)) {
        errno = EROFS;
        return PushResult(L, false, filename);
    }
    return PushResult(L, platform::RemovePath(p.c_str()) == 0, filename);
}

int OsRename(lua_State* L)
{
    const char* from = luaL_checkstring(L, 1);
    const char* to = luaL_checkstring(L, 2);
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    const std::string a = vfs.GetAbsoluteFilePath(from);
    const std::string b = vfs.GetAbsoluteFilePath(to);
    // A rename fails when either the source or the target lies inside a mount.
    if (vfs.FindMount(a) || vfs.FindMount(b)) {
        errno = EROFS;
        return PushResult(L, false, from);
    }
    return PushResult(L, platform::RenamePath(a.c_str(), b.c_str()) == 0, from);
}

// The metatable is its own __index, so these methods are found on every handle.
const luaL_Reg kFileMethods[] = {
    {"close", FileClose},
    {"flush", FileFlush},
    {"lines", FileLines},
    {"read", FileRead},
    {"seek", FileSeek},
    {"setvbuf", FileSetvbuf},
    {"write", FileWrite},
    {"__gc", FileGc},
    {"__tostring", FileToString},
    {nullptr, nullptr},
};

const luaL_Reg kIoFunctions[] = {
    {"close", IoClose},
    {"flush", IoFlush},
    {"input", IoInput},
    {"lines", IoLines},
    {"open", IoOpen},
    {"output", IoOutput},
    {"popen", IoPopen},
    {"read", IoRead},
    {"tmpfile", IoTmpfile},
    {"type", IoType},
    {"write", IoWrite},
    {nullptr, nullptr},
};

// A slot of 0 keeps the handle out of the defaults table, as with stderr.
void SetStandardFile(lua_State* L, int ioTable, int defaults, const char* name, int index, int slot)
{
    NewHandle(L, HandleKind::Standard, index);
    if (slot != 0) {
        lua_pushvalue(L, -1);
        lua_rawseti(L, defaults, slot);
    }
    lua_setfield(L, ioTable, name);
}

// Only remove and rename are replaced, and only when an os table exists.
void ReplaceOsFunctions(lua_State* L)
{
    lua_getglobal(L, "os");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, OsRemove);
        lua_setfield(L, -2, "remove");
        lua_pushcfunction(L, OsRename);
        lua_setfield(L, -2, "rename");
    }
    lua_pop(L, 1);
}

}  // namespace

void OpenVfsLuaLibraries(lua_State* L)
{
    luaL_newmetatable(L, kHandleType);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    luaL_register(L, nullptr, kFileMethods);
    lua_pop(L, 1);

    // luaI_openlib takes the copy of defaults as the shared upvalue and leaves the io table on
    // top. settop then drops both the io table and defaults.
    lua_newtable(L);  // default input and output
    const int defaults = lua_gettop(L);
    lua_pushvalue(L, defaults);
    luaI_openlib(L, "io", kIoFunctions, 1);
    const int ioTable = lua_gettop(L);
    SetStandardFile(L, ioTable, defaults, "stdin", 0, kInput);
    SetStandardFile(L, ioTable, defaults, "stdout", 1, kOutput);
    SetStandardFile(L, ioTable, defaults, "stderr", 2, 0);
    lua_settop(L, defaults - 1);

    ReplaceOsFunctions(L);
}
