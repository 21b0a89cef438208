#pragma once
// The engine's log. The free functions below are used everywhere; they do
// nothing while the current context has no log manager.

#include <cstdarg>
#include <cstdint>

struct lua_State;

// Registered message ids used by the core.
enum : uint32_t {
    DIVA_BadCast_DS = 0,
    DIVA_FileNotFound_S = 1,
    DIVA_ParamTypeMismatch_DSS = 7,
};

void LogText(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogTextV(lua_State* L, const char* format, va_list args);
void LogById(lua_State* L, uint32_t id, ...);
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
