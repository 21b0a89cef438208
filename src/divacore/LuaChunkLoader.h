#pragma once
// The engine's one chunk loader: luaL_loadfile (and so loadfile, dofile and
// the host's script runner) reads every script file through it.

struct lua_State;

int LoadChunkFile(lua_State* L, const char* path);
