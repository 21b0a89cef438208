#pragma once
// Lua 5.1's file access through the virtual file system: the io library's
// functions and file methods on VfsFile handles, and os.remove and os.rename
// on real folders only.

struct lua_State;

// Call on a state whose standard libraries are open. The io standard files
// follow VfsStdin/VfsStdout/VfsStderr.
void OpenVfsLuaLibraries(lua_State* L);
