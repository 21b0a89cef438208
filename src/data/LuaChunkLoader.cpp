// Every script file the engine, loadfile and dofile load is read through the
// virtual file system.

#include <lua.hpp>

#include "vfs/VfsLua.h"

int luaL_loadfile(lua_State* L, const char* filename)
{
    return VfsLoadChunk(L, filename);
}
