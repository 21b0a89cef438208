// Costs on the engine's hottest paths: the registry lookup every singleton
// access makes, a script call of an engine method (signature check, typed
// fetch through the type record, push), object creation from a script, the
// memory stream and the name hash.

#include <benchmark/benchmark.h>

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

void RunChunk(benchmark::State& state, const char* setup, const char* body)
{
    Context context;
    lua_State* L = Registry<ScriptRuntime>()->MainState();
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

// 1000 calls of an instance method that checks "U" and casts its object.
void ScriptMethodCall(benchmark::State& state)
{
    RunChunk(state, "foo = DIVAFoo.new(); getName = foo.getClassName",
             "local f, g = foo, getName for i = 1, 1000 do g(f) end");
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ScriptMethodCall);

// 100 objects made by a factory and dropped to the collector.
void ScriptObjectCreation(benchmark::State& state)
{
    RunChunk(state, "", "for i = 1, 100 do DIVAAction.new() end collectgarbage('step', 50)");
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(ScriptObjectCreation);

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
