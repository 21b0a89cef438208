/*
 * LogText packs its variadic arguments for LogTextV; the remaining log and console functions have
 * empty bodies, and parameter type checking reports enabled.
 */
#include "divacore/DIVALogMgr.h"

void LogText(lua_State* L, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogTextV(L, format, args);
    va_end(args);
}

void LogTextV(lua_State*, const char*, va_list) {}
void LogById(lua_State*, uint32_t, ...) {}
void ConsolePrint(const char*, ...) {}

bool LuaParamTypeCheckEnabled() { return true; }
