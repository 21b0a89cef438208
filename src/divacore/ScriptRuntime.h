#pragma once
// The per-context owner of the Lua state: its allocator and panic handler, the
// standard libraries, the struct library and the debug module "diva", the two
// reference tables through which native code keeps Lua values, and the counts
// behind the script-object diagnostics.

#include <cstdint>

#include <lua.hpp>

#include "divacore/GlobalsRegistry.h"
#include "divacore/LuaStackView.h"
#include "divacore/ScriptRef.h"

class DIVALuaObject;

class ScriptRuntime : public RegistrySingleton<ScriptRuntime> {
public:
    ScriptRuntime() = default;
    ~ScriptRuntime() override;

    // Creates the state and its reference tables; called once.
    ScopedLuaStackView Open();
    void OpenLibraries();
    ScopedLuaStackView ScopedStackView() { return ScopedLuaStackView(mainView_.State()); }
    lua_State* MainState() const { return mainView_.State(); }

    // Full collections until one frees neither Lua bytes nor objects.
    void CollectAllGarbage();

    ScriptRefTable& WeakTable() { return weakTable_; }
    ScriptRefTable& StrongTable() { return strongTable_; }
    // Pushes the built-in error handler; false (nothing pushed) when there is none.
    bool PushBuiltinTraceback(LuaStackView& view);
    void SetScriptTraceback(LuaStackView& view, int index);

    // The coroutine being resumed at this moment, or null.
    void SetActiveCoroutine(lua_State* L) { activeCoroutine_ = L; }
    lua_State* ActiveCoroutine() const { return activeCoroutine_; }

    int64_t LuaBytes() const { return luaBytes_; }
    int32_t LiveObjectCount() const { return liveObjectCount_; }
    void SetAllocLogEnabled(bool enabled) { allocLog_ = enabled; }

    // Called by every scriptable object's constructor and destructor.
    void OnObjectConstructed(DIVALuaObject* object);
    void OnObjectDestroyed(DIVALuaObject* object);
    // The object's userdata was collected.
    void OnUserdataCollected(DIVALuaObject* object) {}
    // Keeps the creation traceback of an object made by a factory's "new".
    void RecordCreationTrace(DIVALuaObject* object) {}

    static void* Allocate(void* ud, void* block, size_t oldSize, size_t newSize);
    static int OnPanic(lua_State* L);

    // Functions of the module "diva".
    static int traceback(lua_State* L);
    static int debugCall(lua_State* L);
    static int deleteLuaData(lua_State* L);

private:
    static int OpenDebugModule(lua_State* L);

    ScriptRefTable weakTable_;
    ScriptRefTable strongTable_;
    ScriptRef builtinTraceback_;
    ScriptRef scriptTraceback_;
    bool inScriptTraceback_ = false;
    LuaStackView mainView_{nullptr};
    lua_State* activeCoroutine_ = nullptr;
    int64_t luaBytes_ = 0;
    int32_t liveObjectCount_ = 0;
    bool allocLog_ = false;
};
