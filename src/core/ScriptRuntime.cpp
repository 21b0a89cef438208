#include "core/ScriptRuntime.h"

#include <cstdio>
#include <cstdlib>

#include "core/DIVALuaObject.h"
#include "core/LuaStruct.h"
#include "data/LuaChunkLoader.h"
#include "util/Log.h"
#include "vfs/VfsLua.h"

ScriptRuntime::~ScriptRuntime()
{
    builtinTraceback_.Reset();
    scriptTraceback_.Reset();
    if (lua_State* L = mainView_.State()) {
        lua_gc(L, LUA_GCCOLLECT, 0);  // finalizers release what nothing native holds
        lua_close(L);
        mainView_ = LuaStackView(nullptr);
    }
    weakTable_.Destroy(nullptr);
    strongTable_.Destroy(nullptr);
}

void* ScriptRuntime::Allocate(void* ud, void* block, size_t oldSize, size_t newSize)
{
    auto* runtime = static_cast<ScriptRuntime*>(ud);
    if (newSize == 0) {
        if (runtime && block)
            runtime->luaBytes_ -= int64_t(oldSize);
        std::free(block);
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (!grown)
        return nullptr;  // Lua raises its memory error; the old block stays valid
    if (runtime) {
        runtime->luaBytes_ += int64_t(newSize) - int64_t(block ? oldSize : 0);
        if (runtime->allocLog_)
            std::printf("Lua alloc: %d, %d, %lld\n", int(newSize), int(block ? oldSize : 0),
                        static_cast<long long>(runtime->luaBytes_));
    }
    return grown;
}

int ScriptRuntime::OnPanic(lua_State* L)
{
    LuaStackView view(L);
    view.WriteTraceback(nullptr, 1);
    const char* message = lua_tostring(L, -1);
    LogText(nullptr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "");
    return 0;
}

ScopedLuaStackView ScriptRuntime::Open()
{
    lua_State* L = lua_newstate(&ScriptRuntime::Allocate, this);
    lua_atpanic(L, &ScriptRuntime::OnPanic);
    mainView_ = LuaStackView(L);
    weakTable_.CreateWeak(L);
    strongTable_.CreateStrong(L);
    return ScopedLuaStackView(L);
}

void ScriptRuntime::OpenLibraries()
{
    lua_State* L = mainView_.State();
    ScopedLuaStackView view(L);
    luaL_openlibs(L);
    OpenVfsLuaLibraries(L);
    InstallLuaSearcher(L);
    lua_pushcfunction(L, &luaopen_struct);
    lua_call(L, 0, 0);
    lua_pushcfunction(L, &ScriptRuntime::OpenDebugModule);
    view.InstallModule();
    lua_pop(L, 1);
    lua_pushcfunction(L, &ScriptRuntime::traceback);
    builtinTraceback_.Assign(view, -1, false);
    lua_pop(L, 1);
}

bool ScriptRuntime::PushBuiltinTraceback(LuaStackView& view)
{
    if (!builtinTraceback_.IsSet())
        return false;
    if (builtinTraceback_.PushValue(view))
        return true;
    lua_pop(view.State(), 1);
    return false;
}

void ScriptRuntime::SetScriptTraceback(LuaStackView& view, int index)
{
    // Read on the caller's own stack: a coroutine's arguments are not on the main state.
    scriptTraceback_.Assign(view, index, false);
}

void ScriptRuntime::CollectAllGarbage()
{
    lua_State* L = mainView_.State();
    if (!L)
        return;
    for (;;) {
        int64_t bytes = luaBytes_;
        int32_t objects = liveObjectCount_;
        lua_gc(L, LUA_GCCOLLECT, 0);
        if (bytes == luaBytes_ && objects == liveObjectCount_)
            break;
    }
}

void ScriptRuntime::OnObjectConstructed(DIVALuaObject* object)
{
    ++liveObjectCount_;
    if (histogramEnabled_)
        liveObjects_.insert(object);
}

void ScriptRuntime::OnObjectDestroyed(DIVALuaObject* object)
{
    --liveObjectCount_;
    liveObjects_.erase(object);
    creationTraces_.erase(object);
}

void ScriptRuntime::OnUserdataCollected(DIVALuaObject* object) { creationTraces_.erase(object); }

void ScriptRuntime::RecordCreationTrace(DIVALuaObject* object)
{
    if (!object || !leakTracking_)
        return;
    lua_State* L = activeCoroutine_ ? activeCoroutine_ : mainView_.State();
    if (!L)
        return;
    std::string text;
    LuaStackView(L).FormatTraceback(1, text);
    creationTraces_[object] = std::move(text);
}

void ScriptRuntime::SetHistogramEnabled(bool enabled)
{
    histogramEnabled_ = enabled;
    if (!enabled)
        liveObjects_.clear();
}

const std::string* ScriptRuntime::CreationTrace(DIVALuaObject* object) const
{
    auto found = creationTraces_.find(object);
    return found == creationTraces_.end() ? nullptr : &found->second;
}

