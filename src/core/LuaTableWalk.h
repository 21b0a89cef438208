#pragma once
// Helpers for the script runtime's walks over Lua values.

#include <string>

struct lua_State;

// Calls the global "tostring" on the value at `index` in protected mode; a
// failure or a result that is no text gives `fallback`.
std::string ToStringProtected(lua_State* L, int index, const char* fallback);

// Pushes a copy of the table's entries as the array key 1, value 1, key 2,
// ... and returns their count. The walks run script code ("tostring")
// between entries; walking the copy, they never see a table that code changes,
// and every value met stays alive until the walk is done.
int PushEntryCopy(lua_State* L, int table);
