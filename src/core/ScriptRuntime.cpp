/*
 * Creates and closes the Lua state, counts its bytes through a custom allocator, and opens the
 * libraries along with three C functions kept in the registry for reuse. Collections run through a
 * protected call, so a finalizer's error goes to the traceback handler or the log rather than to
 * the panic handler. An object's delete waits while a native frame has that object's userdata as
 * argument 1; these waiting deletes are drained before collections and on Close. Hooks on object
 * construction and destruction keep a live count, an optional set for the histogram and optional
 * creation tracebacks. Open must come before OpenLibraries; a second Close does nothing because
 * the view is null by then.
 */
#include "core/ScriptRuntime.h"

#include <cstdio>
#include <cstdlib>

#include "core/DIVALuaObject.h"
#include "core/LuaStruct.h"
#include "data/LuaChunkLoader.h"
#include "util/Log.h"
#include "vfs/VfsLua.h"

namespace {

// Being a C function, it can be run under lua_pcall, so an error raised by a finalizer during
// lua_gc becomes catchable.
int RunCollection(lua_State* L)
{
    lua_gc(L, int(lua_tointeger(L, 1)), int(lua_tointeger(L, 2)));
    return 0;
}

}  // namespace

ScriptRuntime::~ScriptRuntime() { Close(); }

void ScriptRuntime::Close()
{
    lua_State* L = mainView_.State();
    if (!L)
        return;
    // All waiting holds are dropped here, even for objects whose native method still appears on a
    // stack.
    DeletePendingObjects(true);
    // Nothing left on the main stack can keep values alive through the full collection.
    lua_settop(L, 0);
    CollectProtected(LUA_GCCOLLECT, 0);  // finalizers release what nothing native holds
    builtinTraceback_.Reset();
    scriptTraceback_.Reset();
    // Lua runs the remaining finalizers protected and goes on past their
    // errors. Objects they make are never finalized: they are deleted below.
    closing_ = true;
    lua_close(L);
    closing_ = false;
    // Once the view is null, MainState, Live, CollectProtected and a later Close all see no state.
    mainView_ = LuaStackView(nullptr);
    activeCoroutine_ = nullptr;
    weakTable_.Destroy(nullptr);
    strongTable_.Destroy(nullptr);
    // Objects that finalizers deferred or made while Lua closed.
    DeletePendingObjects(true);
    std::vector<DIVALuaObject*> made;
    made.swap(madeWhileClosing_);
    // Only objects with a strong count of zero are deleted; ones that native code holds live on.
    for (DIVALuaObject* object : made)
        if (object->StrongCount() == 0)
            delete object;
}

void* ScriptRuntime::Allocate(void* ud, void* block, size_t oldSize, size_t newSize)
{
    auto* runtime = static_cast<ScriptRuntime*>(ud);
    // A size of 0 frees the block and subtracts oldSize. A new block (block null) adds all of
    // newSize, while growing 32 bytes to 48 adds 16.
    if (newSize == 0) {
        if (runtime && block)
            runtime->luaBytes_ -= int64_t(oldSize);
        std::free(block);
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    // On failure luaBytes_ is left as it was.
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
    // Once this returns, Lua aborts the process.
    view.WriteTraceback(nullptr, 1);
    const char* message = lua_tostring(L, -1);
    LogText(nullptr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "");
    return 0;
}

ScopedLuaStackView ScriptRuntime::Open()
{
    // Passing this as ud lets Allocate update this runtime's byte count and read its log flag.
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
    // OpenDebugModule registers its table under argument 1 when that is a string, else under
    // "diva".
    lua_pushcfunction(L, &ScriptRuntime::OpenDebugModule);
    view.InstallModule();
    lua_pop(L, 1);
    lua_pushcfunction(L, &ScriptRuntime::traceback);
    builtinTraceback_.Assign(view, -1, false);
    lua_pop(L, 1);
    // Made once: a fresh closure per bound object would cost two allocations.
    lua_pushcfunction(L, &DIVALuaObject::OnUserdataCollected);
    // PushKeptFunction later reads these registry slots, so pushing the finalizer and describer
    // costs no allocation.
    finalizerRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, &DIVALuaObject::DescribeUserdata);
    describerRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, &RunCollection);
    collectorRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

namespace {

// The function kept at `ref` of the registry; a fresh one when a script
// replaced the entry.
void PushKeptFunction(lua_State* L, int ref, lua_CFunction function)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    // lua_tocfunction returns null for anything but a C function, so a non-function entry also
    // fails this check and is replaced on the stack.
    if (lua_tocfunction(L, -1) == function)
        return;
    lua_pop(L, 1);
    lua_pushcfunction(L, function);
}

}  // namespace

void ScriptRuntime::PushObjectFinalizer(lua_State* L) const
{
    PushKeptFunction(L, finalizerRef_, &DIVALuaObject::OnUserdataCollected);
}

void ScriptRuntime::PushObjectDescriber(lua_State* L) const
{
    PushKeptFunction(L, describerRef_, &DIVALuaObject::DescribeUserdata);
}

bool ScriptRuntime::CollectProtected(int what, int data)
{
    lua_State* L = mainView_.State();
    // With no state there is nothing to collect, so the call counts as a success.
    if (!L)
        return true;
    ScopedLuaStackView view(L);
    int handler = 0;
    // The handler is pushed before the collector so it lies below it; errfunc 0 means no handler.
    if (PushBuiltinTraceback(view))
        handler = lua_gettop(L);
    PushKeptFunction(L, collectorRef_, &RunCollection);
    lua_pushinteger(L, what);
    lua_pushinteger(L, data);
    if (lua_pcall(L, 2, 0, handler) == 0)
        return true;
    // When a handler is present it has already reported the error, so only the unhandled case is
    // logged here.
    if (!handler) {
        const char* message = lua_tostring(L, -1);
        LogText(L, "%s", message ? message : "");
    }
    return false;
}

bool ScriptRuntime::PushBuiltinTraceback(LuaStackView& view)
{
    if (!builtinTraceback_.IsSet())
        return false;
    if (builtinTraceback_.PushValue(view))
        return true;
    // A failed PushValue leaves one value behind, which is popped so that nothing stays pushed.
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
    // Passes that destroy objects always go on (the count cannot fall for
    // ever); passes that only move Lua bytes go on at most this often in a row.
    constexpr int kBytesOnlyPasses = 4;
    if (!mainView_.State())
        return;
    DeletePendingObjects();
    int bytesOnly = 0;
    // A pass that destroys objects resets the counter; a pass that changes neither bytes nor
    // objects stops the loop; the fourth pass in a row that changes only bytes also stops it.
    for (;;) {
        int64_t bytes = luaBytes_;
        int32_t objects = liveObjectCount_;
        CollectProtected(LUA_GCCOLLECT, 0);
        if (liveObjectCount_ < objects)
            bytesOnly = 0;
        else if (bytes == luaBytes_ && objects == liveObjectCount_)
            break;
        else if (++bytesOnly >= kBytesOnlyPasses)
            break;
    }
}

bool ScriptRuntime::NativeMethodRunning(lua_State* L, const void* userdata, int firstLevel) const
{
    // Only C frames are checked: local 1 of a C frame is its first argument, which for a bound
    // method is the object's userdata.
    auto walk = [userdata](lua_State* state, int level) {
        lua_Debug ar;
        for (; lua_getstack(state, level, &ar); ++level) {
            if (!lua_getinfo(state, "S", &ar) || *ar.what != 'C')
                continue;
            if (!lua_getlocal(state, &ar, 1))
                continue;
            bool self = lua_type(state, -1) == LUA_TUSERDATA && lua_touserdata(state, -1) == userdata;
            lua_pop(state, 1);
            if (self)
                return true;
        }
        return false;
    };
    // The calling state is walked from firstLevel, then the main state and the active coroutine
    // from 0, each state once.
    lua_State* main = mainView_.State();
    if (L && walk(L, firstLevel))
        return true;
    if (main && main != L && walk(main, 0))
        return true;
    return activeCoroutine_ && activeCoroutine_ != L && activeCoroutine_ != main && walk(activeCoroutine_, 0);
}

void ScriptRuntime::DeferDelete(DIVALuaObject* object, const void* userdata)
{
    // The added strong reference keeps the object alive until DeletePendingObjects drops it.
    object->AddStrongRef();
    pendingDeletes_.push_back({object, userdata});
}

void ScriptRuntime::DeletePendingObjects(bool all)
{
    if (pendingDeletes_.empty())
        return;
    std::vector<PendingDelete> pending;
    // Entries still blocked go back into the emptied member list, and deletes deferred while holds
    // are dropped are appended to it as well.
    pending.swap(pendingDeletes_);
    std::vector<DIVALuaObject*> ready;
    for (const PendingDelete& entry : pending) {
        // With L null, only the main state and the active coroutine are searched.
        if (!all && NativeMethodRunning(nullptr, entry.userdata, 0))
            pendingDeletes_.push_back(entry);
        else
            ready.push_back(entry.object);
    }
    // Unbound now, so the last drop destroys it; a native holder keeps it.
    for (DIVALuaObject* object : ready)
        object->DropStrongRef();
}

void ScriptRuntime::OnObjectConstructed(DIVALuaObject* object)
{
    ++liveObjectCount_;
    if (closing_)
        madeWhileClosing_.push_back(object);
    if (histogramEnabled_)
        liveObjects_.insert(object);
}

void ScriptRuntime::OnObjectDestroyed(DIVALuaObject* object)
{
    --liveObjectCount_;
    // The emptiness check avoids a scan outside of Close.
    if (!madeWhileClosing_.empty())
        std::erase(madeWhileClosing_, object);
    liveObjects_.erase(object);
    creationTraces_.erase(object);
}

// The object stays counted and tracked; only its traceback is forgotten.
void ScriptRuntime::OnUserdataCollected(DIVALuaObject* object) { creationTraces_.erase(object); }

void ScriptRuntime::RecordCreationTrace(DIVALuaObject* object, lua_State* L)
{
    if (!object || !leakTracking_)
        return;
    // The running coroutine is preferred to the main state when no caller state is given.
    if (!L)
        L = activeCoroutine_ ? activeCoroutine_ : mainView_.State();
    if (!L)
        return;
    std::string text;
    LuaStackView(L).FormatTraceback(1, text);
    creationTraces_[object] = std::move(text);
}

void ScriptRuntime::SetHistogramEnabled(bool enabled)
{
    histogramEnabled_ = enabled;
    // Once re-enabled, the set counts only objects constructed after that point.
    if (!enabled)
        liveObjects_.clear();
}

const std::string* ScriptRuntime::CreationTrace(DIVALuaObject* object) const
{
    auto found = creationTraces_.find(object);
    return found == creationTraces_.end() ? nullptr : &found->second;
}

