/*
 * Feeds a Lua chunk to lua_load from a file or from standard input in reads of up to 4096 bytes. A
 * leading '#' line is dropped but stands in as one newline, so line numbers in later messages
 * still match the file. The chunk name is pushed first and removed once loading ends, leaving only
 * lua_load's result. Open and read failures become a "cannot open/read" message with status
 * LUA_ERRFILE. luaL_loadfile is defined here to route through the same loader.
 */
#include "divacore/LuaChunkLoader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <lua.hpp>

namespace {

struct FileReader {
    FILE* file;
    char buffer[4096];
    bool pendingNewline;  // a skipped "#" line is replaced by a line end
};

const char* ReadChunkPiece(lua_State*, void* data, size_t* size)
{
    auto* reader = static_cast<FileReader*>(data);
    if (reader->pendingNewline) {
        reader->pendingNewline = false;
        *size = 1;
        return "\n";
    }
    if (std::feof(reader->file)) {
        *size = 0;
        return nullptr;
    }
    *size = std::fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
    // A read that returns zero bytes ends the chunk; otherwise end of file is caught at the start
    // of the next call.
    return *size > 0 ? reader->buffer : nullptr;
}

int FileError(lua_State* L, const char* what, int nameIndex)
{
    const char* reason = std::strerror(errno);
    // Adding 1 skips the '@' or '=' prefix of the pushed chunk name, so the message shows the bare
    // path or "stdin".
    const char* name = lua_tostring(L, nameIndex) + 1;
    lua_pushfstring(L, "cannot %s %s: %s", what, name, reason);
    lua_remove(L, nameIndex);
    return LUA_ERRFILE;
}

}  // namespace

// Same contract as Lua's file loader: a null path reads standard input, a
// first line starting with '#' is skipped, the chunk is named "@path".
int LoadChunkFile(lua_State* L, const char* path)
{
    FileReader reader{nullptr, {}, false};
    int nameIndex = lua_gettop(L) + 1;
    if (path == nullptr) {
        lua_pushliteral(L, "=stdin");
        reader.file = stdin;
    } else {
        lua_pushfstring(L, "@%s", path);
        reader.file = std::fopen(path, "rb");
        if (!reader.file)
            return FileError(L, "open", nameIndex);
    }
    int c = std::getc(reader.file);
    if (c == '#') {
        while ((c = std::getc(reader.file)) != EOF && c != '\n') {
        }
        reader.pendingNewline = true;
    } else if (c != EOF) {
        std::ungetc(c, reader.file);
    }
    int status = lua_load(L, ReadChunkPiece, &reader, lua_tostring(L, -1));
    bool readError = std::ferror(reader.file) != 0;
    if (path)
        std::fclose(reader.file);
    if (readError) {
        // Discards whatever lua_load left above the chunk name before the read error message
        // replaces it.
        lua_settop(L, nameIndex);
        return FileError(L, "read", nameIndex);
    }
    lua_remove(L, nameIndex);
    return status;
}

int luaL_loadfile(lua_State* L, const char* filename)
{
    return LoadChunkFile(L, filename);
}
