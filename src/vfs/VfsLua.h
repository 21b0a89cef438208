#pragma once
// Lua 5.1's file access through the virtual file system: the io library's
// functions and file methods on VfsFile handles, os.remove and os.rename on
// real folders only, require's Lua searcher, and a chunk loader with
// luaL_loadfile's contract.

struct lua_State;

// Call on a state whose standard libraries are open. The io standard files
// follow VfsStdin/VfsStdout/VfsStderr.
void OpenVfsLuaLibraries(lua_State* L);

// luaL_loadfile through the virtual file system: pushes the chunk and returns
// 0, or pushes a message and returns a Lua error code. A null path reads
// the standard input.
int VfsLoadChunk(lua_State* L, const char* path);
