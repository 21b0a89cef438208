#include "core/ScriptRuntime.h"

#include <cstdio>

#include "core/DIVALuaObject.h"
#include "core/HostServices.h"
#include "core/LuaTableWalk.h"

namespace {

void PrintHead(const void* address, const char* kind, const std::string& name)
{
    std::printf("%p <%s> %s", address, kind, name.c_str());
}

// The name of a table entry: a string key verbatim, a number as text, a
// boolean as its word, anything else as its kind and address.
std::string EntryName(lua_State* L, const std::string& table, int key)
{
    std::string name = table + ".";
    switch (lua_type(L, key)) {
    case LUA_TSTRING:
        return name + lua_tostring(L, key);
    case LUA_TNUMBER: {
        lua_pushvalue(L, key);  // converting the key itself would break the walk
        name += lua_tostring(L, -1);
        lua_pop(L, 1);
        return name;
    }
    case LUA_TBOOLEAN:
        return name + (lua_toboolean(L, key) ? "true" : "false");
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "<%s %p>", lua_typename(L, lua_type(L, key)), lua_topointer(L, key));
        return name + text;
    }
    }
}

}  // namespace

int ScriptRuntime::OpenDebugModule(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"debugCall", &ScriptRuntime::debugCall},
        {"deleteLuaData", &ScriptRuntime::deleteLuaData},
        {"dump", &ScriptRuntime::dump},
        {"dumpStack", &ScriptRuntime::dumpStack},
        {"traceback", &ScriptRuntime::traceback},
        {nullptr, nullptr},
    };
    const char* name = lua_tostring(L, 1);
    luaL_register(L, name ? name : "diva", functions);
    return 1;
}

int ScriptRuntime::traceback(lua_State* L)
{
    const char* message = nullptr;
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER)
        message = lua_tostring(L, 1);
    ReportError(message, lua_type(L, 2) == LUA_TTHREAD ? lua_tothread(L, 2) : L);
    return 0;
}

void ScriptRuntime::ReportError(const char* message, lua_State* reported)
{
    if (HasHostPrint()) {
        CallHostPrint(message ? message : "", reported, 0);
    } else {
        std::printf("%s\n", message ? message : "");
        LuaStackView(reported).WriteTraceback(nullptr, 1);
    }

    ScriptRuntime* runtime = RegistryHas<ScriptRuntime>() ? Registry<ScriptRuntime>() : nullptr;
    // A script traceback that fails itself must not be called again for its own error.
    if (runtime && runtime->scriptTraceback_.IsSet() && !runtime->inScriptTraceback_ && lua_checkstack(reported, 2)) {
        LuaStackView view(reported);
        runtime->inScriptTraceback_ = true;
        if (runtime->scriptTraceback_.PushValue(view)) {
            if (message)
                lua_pushstring(reported, message);
            else
                lua_pushnil(reported);
            view.CallWithTraceback(1, 0);
        } else {
            lua_pop(reported, 1);
        }
        runtime->inScriptTraceback_ = false;
    }
}

int ScriptRuntime::debugCall(lua_State* L)
{
    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    LuaStackView view(L);
    int last = lua_gettop(L);
    if (last == 0)
        return 0;
    if (!runtime || !runtime->PushBuiltinTraceback(view)) {
        lua_pushvalue(L, last);
        lua_call(L, 0, 0);
        return 0;
    }
    // Stack: args..., fn, handler -> args..., handler, fn
    lua_insert(L, last);
    int handler = last;
    if (lua_pcall(L, 0, 0, handler) != 0)
        lua_pop(L, 1);  // the handler already reported the error
    lua_remove(L, handler);
    return 0;
}

// Destroys the object bound to argument 1 at once. An object that native
// holders still hold is not destroyed under them: it only loses its Lua side.
int ScriptRuntime::deleteLuaData(lua_State* L)
{
    if (DIVALuaObject* object = DIVALuaObject::FromUserdata(L, 1))
        DIVALuaObject::DeleteFromScript(L, 1, object);
    return 0;
}

void ScriptRuntime::DumpValue(lua_State* L, int index, const std::string& name, bool verbose,
                              std::set<const void*>& visited, int depth)
{
    index = LuaStackView(L).NormalizeIndex(index);
    int type = lua_type(L, index);
    switch (type) {
    case LUA_TNIL:
        PrintHead(lua_topointer(L, index), "nil", name);
        break;
    case LUA_TBOOLEAN:
        PrintHead(lua_topointer(L, index), "bool", name);
        std::printf(" = %s", lua_toboolean(L, index) ? "true" : "false");
        break;
    case LUA_TLIGHTUSERDATA:
        PrintHead(lua_touserdata(L, index), "pointer", name);
        break;
    case LUA_TNUMBER:
        PrintHead(lua_topointer(L, index), "number", name);
        std::printf(" = %f", lua_tonumber(L, index));
        break;
    case LUA_TSTRING:
        PrintHead(lua_tostring(L, index), "string", name);
        std::printf(" = \"%s\"", lua_tostring(L, index));
        break;
    case LUA_TTABLE: {
        const void* table = lua_topointer(L, index);
        if (!visited.insert(table).second) {
            PrintHead(table, "table", name);
            std::printf(" (see above)");
            break;
        }
        PrintHead(table, "table", name);
        if (!verbose)
            return;  // no line end either
        // Deeper tables get a marker and no entries, as long chains must
        // neither exhaust the C stack nor raise a Lua error.
        if (depth >= kMaxDumpDepth || !lua_checkstack(L, 4)) {
            std::printf(" (nested too deeply)\n");
            return;
        }
        std::printf("\n");
        int count = PushEntryCopy(L, index);
        int copy = lua_gettop(L);
        for (int i = 0; i < count; ++i) {
            lua_rawgeti(L, copy, 2 * i + 1);
            lua_rawgeti(L, copy, 2 * i + 2);
            DumpValue(L, -1, EntryName(L, name, -2), verbose, visited, depth + 1);
            lua_pop(L, 2);
        }
        lua_pop(L, 1);
        return;
    }
    case LUA_TFUNCTION:
        PrintHead(lua_topointer(L, index), lua_iscfunction(L, index) ? "C function" : "Lua function", name);
        break;
    case LUA_TUSERDATA:
        PrintHead(lua_touserdata(L, index), "userdata", name);
        if (verbose)
            std::printf("\n\t%s", ToStringProtected(L, index, "").c_str());
        break;
    case LUA_TTHREAD:
        PrintHead(lua_topointer(L, index), "thread", name);
        break;
    default:
        std::printf("*** Unexpected type: %d ***", type);
        break;
    }
    std::printf("\n");
}

int ScriptRuntime::dump(lua_State* L)
{
    LuaStackView view(L);
    if (!view.VerifyArgTypes(1, "S."))
        return 0;
    lua_settop(L, 3);  // a missing value is nil
    std::string name = view.ReadString(1, "");
    bool verbose = view.ReadBool(3, true);
    std::set<const void*> visited;
    DumpValue(L, 2, name, verbose, visited);
    return 0;
}

// Lists every active frame from the outermost in: its function, then each of
// its slots (named locals and temporaries), numbered from 0.
int ScriptRuntime::dumpStack(lua_State* L)
{
    bool verbose = !(lua_type(L, 1) == LUA_TBOOLEAN && !lua_toboolean(L, 1));
    std::set<const void*> visited;
    lua_Debug ar;
    int outermost = 0;
    while (lua_getstack(L, outermost + 1, &ar))
        ++outermost;
    int slot = 0;
    for (int level = outermost; level >= 0; --level) {
        if (!lua_getstack(L, level, &ar))
            continue;
        lua_getinfo(L, "f", &ar);
        std::printf("stack [ %d ] ", slot++);
        DumpValue(L, -1, "", verbose, visited);
        lua_pop(L, 1);
        for (int n = 1; lua_getlocal(L, &ar, n); ++n) {
            std::printf("stack [ %d ] ", slot++);
            DumpValue(L, -1, "", verbose, visited);
            lua_pop(L, 1);
        }
    }
    return 0;
}
