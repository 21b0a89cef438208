/*
 * Owns one Lua state and the native bookkeeping around it. Open must run first: it creates the
 * state with Allocate as its allocator, which keeps luaBytes_ current, and OnPanic as its panic
 * handler, then builds the weak and strong reference tables. OpenLibraries loads the standard, VFS
 * and struct libraries, installs the debug module and keeps the traceback function as
 * builtinTraceback_. traceback, debugCall and deleteLuaData are that module's functions and reach
 * this object through Registry<ScriptRuntime>(). CollectAllGarbage watches luaBytes_ together with
 * liveObjectCount_, which the object constructor and destructor hooks keep.
 */
#include "divacore/ScriptRuntime.h"

#include <cstdio>
#include <cstdlib>

#include "divacore/DIVALogMgr.h"
#include "divacore/DIVALuaObject.h"
#include "divacore/LuaStruct.h"
#include "rez/REZ.h"
#include "vfs/VfsLua.h"

ScriptRuntime::~ScriptRuntime()
{
    // Both references are dropped while the state is still open, before the final collection and
    // lua_close.
    builtinTraceback_.Reset();
    scriptTraceback_.Reset();
    if (lua_State* L = mainView_.State()) {
        lua_gc(L, LUA_GCCOLLECT, 0);  // finalizers release what nothing native holds
        lua_close(L);
        // Clearing the view makes MainState answer null from here on, and CollectAllGarbage then
        // returns at once.
        mainView_ = LuaStackView(nullptr);
    }
    // The tables are destroyed with a null state because the state, if one was opened, is already
    // closed.
    weakTable_.Destroy(nullptr);
    strongTable_.Destroy(nullptr);
}

void* ScriptRuntime::Allocate(void* ud, void* block, size_t oldSize, size_t newSize)
{
    auto* runtime = static_cast<ScriptRuntime*>(ud);
    // Under Lua's allocator contract a new size of zero frees the block. The count drops only when
    // a real block is freed, so freeing null leaves luaBytes_ unchanged.
    if (newSize == 0) {
        if (runtime && block)
            runtime->luaBytes_ -= int64_t(oldSize);
        std::free(block);
        return nullptr;
    }
    // realloc with a null block acts as malloc, so this one call covers both fresh allocations and
    // resizes.
    void* grown = std::realloc(block, newSize);
    if (!grown)
        return nullptr;  // Lua raises its memory error; the old block stays valid
    if (runtime) {
        // Adds the growth, which is negative when shrinking. Resizing a 64-byte block to 100 adds
        // 36, and a fresh 100-byte allocation adds 100.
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
    // The stack trace is written first, then the error message that the failed call left on top of
    // the stack is logged.
    view.WriteTraceback(nullptr, 1);
    const char* message = lua_tostring(L, -1);
    LogText(nullptr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "");
    // Lua does not continue the failed call after the panic handler returns.
    return 0;
}

ScopedLuaStackView ScriptRuntime::Open()
{
    // This object is the allocator's user data, so every byte the state allocates is counted in
    // luaBytes_.
    lua_State* L = lua_newstate(&ScriptRuntime::Allocate, this);
    lua_atpanic(L, &ScriptRuntime::OnPanic);
    mainView_ = LuaStackView(L);
    // Both tables live on the new state; the destructor destroys them only after closing it.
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
    lua_pushcfunction(L, &luaopen_struct);
    lua_call(L, 0, 0);
    lua_pushcfunction(L, &ScriptRuntime::OpenDebugModule);
    view.InstallModule();
    lua_pop(L, 1);
    // The C function that the module exports as traceback is kept as the built-in error handler
    // for PushBuiltinTraceback and debugCall.
    lua_pushcfunction(L, &ScriptRuntime::traceback);
    builtinTraceback_.Assign(view, -1, false);
    lua_pop(L, 1);
}

int ScriptRuntime::OpenDebugModule(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"debugCall", &ScriptRuntime::debugCall},
        {"deleteLuaData", &ScriptRuntime::deleteLuaData},
        {"traceback", &ScriptRuntime::traceback},
        {nullptr, nullptr},
    };
    // The module table's name comes from argument 1. It defaults to "diva" when that argument is
    // absent or is neither a string nor a number.
    const char* name = lua_tostring(L, 1);
    // luaL_register leaves the module table on the stack, and that table is the single returned
    // value.
    luaL_register(L, name ? name : "diva", functions);
    return 1;
}

bool ScriptRuntime::PushBuiltinTraceback(LuaStackView& view)
{
    if (!builtinTraceback_.IsSet())
        return false;
    // A failed PushValue still leaves one value on the stack. It is popped here, so a false answer
    // leaves the stack as it was.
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
    // One full collection can leave garbage that becomes collectable only after finalizers have
    // run, so passes repeat until one changes neither counter. For example, passes freeing 5000,
    // then 200, then 0 bytes stop after the third.
    for (;;) {
        int64_t bytes = luaBytes_;
        int32_t objects = liveObjectCount_;
        lua_gc(L, LUA_GCCOLLECT, 0);
        if (bytes == luaBytes_ && objects == liveObjectCount_)
            break;
    }
}

void ScriptRuntime::OnObjectConstructed(DIVALuaObject*) { ++liveObjectCount_; }
void ScriptRuntime::OnObjectDestroyed(DIVALuaObject*) { --liveObjectCount_; }

int ScriptRuntime::traceback(lua_State* L)
{
    const char* message = nullptr;
    // Only strings and numbers become the message. Any other first argument, such as a table, is
    // printed as an empty message.
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER)
        message = lua_tostring(L, 1);
    // An optional thread in argument 2 chooses whose stack is reported and where the script
    // traceback runs. Otherwise the calling state is used.
    lua_State* reported = lua_type(L, 2) == LUA_TTHREAD ? lua_tothread(L, 2) : L;

    // With a host print hook present, the message and the reported thread go to that hook.
    // Otherwise the message goes to standard output, followed by a traceback of the reported
    // stack.
    if (HasHostPrint()) {
        CallHostPrint(message ? message : "", reported, 0);
    } else {
        std::printf("%s\n", message ? message : "");
        LuaStackView(reported).WriteTraceback(nullptr, 1);
    }

    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    // A script traceback that fails itself must not be called again for its own error.
    if (runtime && runtime->scriptTraceback_.IsSet() && !runtime->inScriptTraceback_) {
        LuaStackView view(reported);
        runtime->inScriptTraceback_ = true;
        // The script handler receives one argument, the message or nil, and its results are
        // dropped. The guard flag is cleared afterwards whether or not the push succeeded.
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
    // Returns no values; debugCall discards the error value either way.
    return 0;
}

int ScriptRuntime::debugCall(lua_State* L)
{
    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    LuaStackView view(L);
    // Only the last argument is called, and it is called with no arguments. Any earlier arguments
    // stay on the stack untouched.
    int last = lua_gettop(L);
    if (last == 0)
        return 0;
    // Without a runtime or a built-in handler the function runs unprotected, so its error
    // propagates to debugCall's caller.
    if (!runtime || !runtime->PushBuiltinTraceback(view)) {
        lua_pushvalue(L, last);
        lua_call(L, 0, 0);
        return 0;
    }
    // Stack: args..., fn, handler -> args..., handler, fn
    lua_insert(L, last);
    int handler = last;
    // Errors are caught and only reported through the handler, so debugCall does not raise the
    // called function's errors.
    if (lua_pcall(L, 0, 0, handler) != 0)
        lua_pop(L, 1);  // the handler already reported the error
    // Removing the handler leaves the stack holding just the original arguments.
    lua_remove(L, handler);
    return 0;
}

// Destroys the object bound to argument 1 at once. An object that native
// holders still hold is not destroyed under them: it only loses its Lua side.
int ScriptRuntime::deleteLuaData(lua_State* L)
{
    DIVALuaObject* object = DIVALuaObject::FromUserdata(L, 1);
    // When argument 1 is not a bound object the call does nothing.
    if (!object)
        return 0;
    if (object->StrongCount() > 0)
        object->DetachUserdata();
    else
        delete object;
    return 0;
}
