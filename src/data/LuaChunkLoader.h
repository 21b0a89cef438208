#pragma once
// Lua chunks read through the virtual file system: a chunk loader with
// luaL_loadfile's contract (and luaL_loadfile itself, so loadfile and dofile
// use it), and require's searcher for Lua files.

struct lua_State;

// Pushes the chunk and returns 0, or pushes a message and returns a Lua error
// code. A null path reads the standard input.
int VfsLoadChunk(lua_State* L, const char* path);

// Replaces require's Lua-file searcher; call on a state whose standard
// libraries are open.
void InstallLuaSearcher(lua_State* L);
