/*
 * Loads Lua chunks through the virtual file system and gives require a searcher that finds Lua
 * files the same way. VfsLoadChunk pushes the chunk name, opens the file (or the standard input),
 * skips a first line that starts with '#', reopens a binary chunk in "rb" mode and then feeds
 * ReadChunkBlock to lua_load. luaL_loadfile forwards to VfsLoadChunk, and SearchLuaFile walks
 * package.path through FindFile before loading the file it finds. InstallLuaSearcher puts that
 * searcher in slot 2 of package.loaders, with package as its upvalue.
 */
#include "data/LuaChunkLoader.h"

#include <lua.hpp>

#include <cerrno>
#include <cstring>
#include <memory>

#include "vfs/VfsFile.h"

namespace {

// require's searcher for Lua files; upvalue 1 is the package table.

bool Readable(const char* filename)
{
    // Existence is tested by opening for reading; the handle is closed at once.
    VfsFile* f = VfsOpen(filename, "r");
    if (!f)
        return false;
    VfsClose(f);
    return true;
}

// Skips leading separators, pushes one template and returns where it ends; null when none is left.
// With "a/?.lua;;b/?.lua" the first call pushes "a/?.lua" and stops at ';', and the next call
// skips ";;" and pushes "b/?.lua".
const char* PushNextTemplate(lua_State* L, const char* path)
{
    while (*path == *LUA_PATHSEP)
        path++;
    if (*path == '\0')
        return nullptr;
    const char* end = std::strchr(path, *LUA_PATHSEP);
    if (!end)
        end = path + std::strlen(path);
    lua_pushlstring(L, path, size_t(end - path));
    return end;
}

const char* FindFile(lua_State* L, const char* name)
{
    // Dots in the module name become directory separators, so "ui.menu" is searched for as "ui"
    // LUA_DIRSEP "menu".
    name = luaL_gsub(L, name, ".", LUA_DIRSEP);
    lua_getfield(L, lua_upvalueindex(1), "path");
    const char* path = lua_tostring(L, -1);
    if (!path)
        luaL_error(L, LUA_QL("package.path") " must be a string");
    // This empty string collects one "no file" line per template tried; it is what the searcher
    // returns when nothing is found.
    lua_pushliteral(L, "");
    while ((path = PushNextTemplate(L, path)) != nullptr) {
        const char* filename = luaL_gsub(L, lua_tostring(L, -1), LUA_PATH_MARK, name);
        // Drops the template and leaves the filename on top, above the message so far.
        lua_remove(L, -2);
        if (Readable(filename))
            return filename;
        lua_pushfstring(L, "\n\tno file " LUA_QS, filename);
        lua_remove(L, -2);
        lua_concat(L, 2);
    }
    return nullptr;
}

int SearchLuaFile(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const char* filename = FindFile(L, name);
    // Nothing found: the collected message is on top and becomes require's explanation.
    if (!filename)
        return 1;
    if (VfsLoadChunk(L, filename) != 0)
        luaL_error(L, "error loading module " LUA_QS " from file " LUA_QS ":\n\t%s", lua_tostring(L, 1), filename,
                   lua_tostring(L, -1));
    return 1;
}

// The chunk loader's reader.

struct ChunkSource {
    VfsFile* file = nullptr;
    // Set when a '#' line was skipped: the reader then hands out a single newline first, so line
    // numbers in messages still match the file.
    bool extraLine = false;
    char buffer[LUAL_BUFFERSIZE];
};

const char* ReadChunkBlock(lua_State* L, void* data, size_t* size)
{
    auto* source = static_cast<ChunkSource*>(data);
    if (source->extraLine) {
        source->extraLine = false;
        *size = 1;
        return "\n";
    }
    if (VfsEof(source->file))
        return nullptr;
    *size = VfsRead(source->buffer, 1, sizeof source->buffer, source->file);
    return *size > 0 ? source->buffer : nullptr;
}

int FileLoadError(lua_State* L, const char* what, int nameIndex)
{
    const char* reason = std::strerror(errno);
    // The +1 skips the '@' or '=' that starts the chunk name.
    const char* filename = lua_tostring(L, nameIndex) + 1;
    lua_pushfstring(L, "cannot %s %s: %s", what, filename, reason);
    // Only the message is left, where the name was.
    lua_remove(L, nameIndex);
    return LUA_ERRFILE;
}

struct VfsCloser {
    void operator()(VfsFile* f) const { VfsClose(f); }
};

}  // namespace

// Every script file the engine, loadfile and dofile load is read through the
// virtual file system.
int luaL_loadfile(lua_State* L, const char* filename)
{
    return VfsLoadChunk(L, filename);
}

void InstallLuaSearcher(lua_State* L)
{
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaders");
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, -2);
            lua_pushcclosure(L, SearchLuaFile, 1);
            lua_rawseti(L, -2, 2);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

int VfsLoadChunk(lua_State* L, const char* path)
{
    // The chunk name goes in this slot; it is removed before every return.
    const int nameIndex = lua_gettop(L) + 1;
    std::unique_ptr<ChunkSource> source = std::make_unique<ChunkSource>();
    std::unique_ptr<VfsFile, VfsCloser> owned;
    if (!path) {
        lua_pushliteral(L, "=stdin");
        source->file = VfsStdin();
        if (!source->file) {
            errno = EBADF;
            return FileLoadError(L, "open", nameIndex);
        }
    } else {
        lua_pushfstring(L, "@%s", path);
        owned.reset(VfsOpen(path, "r"));
        if (!owned)
            return FileLoadError(L, "open", nameIndex);
        source->file = owned.get();
    }
    VfsFile* f = source->file;
    int c = VfsGetc(f);
    if (c == '#') {
        source->extraLine = true;
        while ((c = VfsGetc(f)) != EOF && c != '\n') {
        }
        if (c == '\n')
            c = VfsGetc(f);
    }
    // A binary chunk is reopened in binary mode, and the bytes up to its signature are skipped;
    // the newline is no longer handed out. The standard input is never reopened.
    if (c == LUA_SIGNATURE[0] && path) {
        if (VfsReopen(path, "rb", f) != 0)
            return FileLoadError(L, "reopen", nameIndex);
        while ((c = VfsGetc(f)) != EOF && c != LUA_SIGNATURE[0]) {
        }
        source->extraLine = false;
    }
    // Puts back the first byte read, so lua_load sees the chunk from its start.
    VfsUngetc(c, f);
    const int status = lua_load(L, ReadChunkBlock, source.get(), lua_tostring(L, -1));
    // The error flag is read before the owned file is closed; the standard input is not owned and
    // stays open.
    const int readError = VfsError(f);
    owned.reset();
    if (readError) {
        // Drops whatever lua_load pushed, leaving the name on top for the message.
        lua_settop(L, nameIndex);
        return FileLoadError(L, "read", nameIndex);
    }
    lua_remove(L, nameIndex);
    return status;
}
