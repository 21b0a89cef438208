// Costs on the engine's hottest paths: the registry lookup every singleton
// access makes, a script call of an engine method (signature check, typed
// fetch through the type record, push) against a plain Lua C function, object
// creation from a script against a table with a metatable and against the
// bare Lua shape of an object (what binding costs beyond it), what guarding the
// engine's metamethod slots would cost every field write, the memory stream
// and the name hash. Items are calls (or objects): compare ns per item.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "sim/DIVAActionMgr.h"
#include "core/GlobalsRegistry.h"
#include "core/ScriptRuntime.h"
#include "rez/REZ.h"
#include "util/MemoryStream.h"
#include "util/TextFormat.h"

namespace {

struct Context {
    Context() { id = NewEngineContext(); }
    ~Context() { DeleteEngineContext(id); }
    int id;
};

void RunChunk(benchmark::State& state, const char* setup, const char* body,
              void (*prepare)(lua_State*) = nullptr)
{
    Context context;
    lua_State* L = Registry<ScriptRuntime>()->MainState();
    if (prepare)
        prepare(L);
    if (luaL_dostring(L, setup) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    luaL_loadstring(L, body);
    int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_call(L, 0, 0);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, chunk);
}

void RegistryLookup(benchmark::State& state)
{
    Context context;
    for (auto _ : state)
        benchmark::DoNotOptimize(Registry<DIVAActionMgr>());
}
BENCHMARK(RegistryLookup);

constexpr int kCalls = 1000;

void CallLoop(benchmark::State& state, const char* setup, const char* body)
{
    RunChunk(state, setup, body);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// The yardstick: a plain Lua C function.
void LuaStringLen(benchmark::State& state)
{
    CallLoop(state, "s = 'corvanta'", "local f, s = string.len, s for i = 1, 1000 do f(s) end");
}
BENCHMARK(LuaStringLen);

// A typical instance method (signature "U", fetch of a base class, push),
// called directly and as obj:m().
const char* kStream = "ms = DIVAMemStream.new(); ms:open()";

void EngineMethodDirect(benchmark::State& state)
{
    CallLoop(state, kStream, "local o, g = ms, ms.getCursor for i = 1, 1000 do g(o) end");
}
BENCHMARK(EngineMethodDirect);

void EngineMethodColon(benchmark::State& state)
{
    CallLoop(state, kStream, "local o = ms for i = 1, 1000 do o:getCursor() end");
}
BENCHMARK(EngineMethodColon);

// The common method every object has, answered from a cached name string.
void EngineGetClassName(benchmark::State& state)
{
    CallLoop(state, "foo = DIVAFoo.new()", "local o, g = foo, foo.getClassName for i = 1, 1000 do g(o) end");
}
BENCHMARK(EngineGetClassName);

// Creation, with the collector's share of the garbage each loop leaves.
void TableWithMetatable(benchmark::State& state)
{
    CallLoop(state, "mt = { __index = {} }",
             "local mt, s = mt, setmetatable for i = 1, 1000 do s({}, mt) end");
}
BENCHMARK(TableWithMetatable);

void EngineObjectNew(benchmark::State& state)
{
    CallLoop(state, "", "local C = DIVAFoo for i = 1, 1000 do C.new() end");
}
BENCHMARK(EngineObjectNew);

// The floor under EngineObjectNew: the same Lua shape (a userdata whose
// metatable is its own instance table with the four engine slots, whose
// metatable is a link table leading to a shared interface), made by one C
// function from names and functions in its upvalues, with a finalizer that
// does nothing and no native object behind it.
int DoNothing(lua_State*) { return 0; }

int NewBareObject(lua_State* L)
{
    lua_newuserdata(L, 32);
    int userdata = lua_gettop(L);
    lua_createtable(L, 0, 4);
    int instance = lua_gettop(L);
    for (int slot = 1; slot <= 4; ++slot) {
        lua_pushvalue(L, lua_upvalueindex(slot));
        lua_pushvalue(L, slot <= 2 ? instance : lua_upvalueindex(6));
        lua_rawset(L, instance);
    }
    lua_pushvalue(L, instance);
    lua_setmetatable(L, userdata);
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, instance);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(5));
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -4);
    lua_rawset(L, -3);
    lua_settop(L, userdata);
    return 1;
}

void RegisterBareObject(lua_State* L)
{
    for (const char* name : {"__index", "__newindex", "__gc", "__tostring"})
        lua_pushstring(L, name);
    lua_newtable(L);  // the interface
    lua_pushcfunction(L, &DoNothing);
    lua_pushcclosure(L, &NewBareObject, 6);
    lua_setglobal(L, "newBareObject");
}

void BareObjectShape(benchmark::State& state)
{
    RunChunk(state, "", "local new = newBareObject for i = 1, 1000 do new() end", &RegisterBareObject);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BareObjectShape);

// Field writes and reads on an object: the instance table as "__newindex"
// (what objects have), against a C function that would refuse writes to the
// engine's own slots and store the rest.
int GuardedNewIndex(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TSTRING) {
        const char* key = lua_tostring(L, 2);
        if (key[0] == '_' && key[1] == '_')
            for (const char* slot : {"__gc", "__index", "__newindex", "__tostring"})
                if (std::strcmp(key, slot) == 0)
                    return 0;
    }
    lua_getmetatable(L, 1);
    lua_replace(L, 1);
    lua_rawset(L, 1);
    return 0;
}

void RegisterGuard(lua_State* L)
{
    lua_pushcfunction(L, &GuardedNewIndex);
    lua_setglobal(L, "guardedNewIndex");
}

const char* kPlainFields = "o = DIVAFoo.new()";
const char* kGuardedFields = "o = DIVAFoo.new(); getmetatable(o).__newindex = guardedNewIndex";

void FieldWrites(benchmark::State& state, const char* setup)
{
    RunChunk(state, setup, "local o = o for i = 1, 1000 do o.x = i end", &RegisterGuard);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void FieldWritesIntoInstanceTable(benchmark::State& state) { FieldWrites(state, kPlainFields); }
BENCHMARK(FieldWritesIntoInstanceTable);

void FieldWritesThroughSlotGuard(benchmark::State& state) { FieldWrites(state, kGuardedFields); }
BENCHMARK(FieldWritesThroughSlotGuard);

void FieldReads(benchmark::State& state)
{
    CallLoop(state, "o = DIVAFoo.new(); o.x = 1", "local o, y = o for i = 1, 1000 do y = o.x end");
}
BENCHMARK(FieldReads);

void MemoryStreamRoundTrip(benchmark::State& state)
{
    std::string block(size_t(state.range(0)), 'x');
    std::string back(block.size(), '\0');
    for (auto _ : state) {
        MemoryStream stream;
        stream.WriteBytes(block.data(), uint32_t(block.size()));
        stream.SetCursor(0);
        benchmark::DoNotOptimize(stream.ReadBytes(back.data(), uint32_t(back.size())));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(MemoryStreamRoundTrip)->Arg(64)->Arg(64 << 10);

void NameHash(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HashNameNoCase("Character_Walk_Left_Arm"));
}
BENCHMARK(NameHash);

}  // namespace
