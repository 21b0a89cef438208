#pragma once
// The per-context owner of the Lua state: its allocator and panic handler, the
// standard libraries, the struct library and the debug module "diva", the two
// reference tables through which native code keeps Lua values, and the counts
// behind the script-object diagnostics.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/GlobalsRegistry.h"
#include "core/LuaStackView.h"
#include "core/ScriptRef.h"

class DIVALuaObject;
class LogFile;

class ScriptRuntime : public RegistrySingleton<ScriptRuntime>, public RegistryTeardownHook {
public:
    ScriptRuntime() = default;
    ~ScriptRuntime() override;

    // The current context's runtime while its Lua state is open, else null.
    static ScriptRuntime* Live()
    {
        GlobalsRegistry* registry = GlobalsRegistry::Current();
        ScriptRuntime* runtime = registry ? GlobalsRegistry::Get<ScriptRuntime>(registry) : nullptr;
        return runtime && runtime->MainState() ? runtime : nullptr;
    }

    // Ends Lua while every other singleton still exists: deletes the
    // deferred objects, collects (protected), then closes the state.
    void Close() override;

    // Creates the state and its reference tables; called once.
    ScopedLuaStackView Open();
    void OpenLibraries();
    ScopedLuaStackView ScopedStackView() { return ScopedLuaStackView(mainView_.State()); }
    lua_State* MainState() const { return mainView_.State(); }

    // Full collections until one frees neither Lua bytes nor objects. A
    // finalizer that allocates on every cycle would keep the bytes moving
    // for ever: passes that free no object are capped.
    void CollectAllGarbage();
    // One collection step (`lua_gc` with `what` and `data`) run protected;
    // a finalizer's error is reported like any script error. False on error.
    bool CollectProtected(int what, int data);
    // The frame's collection step; objects whose delete waited go first.
    void StepGarbage(int data)
    {
        DeletePendingObjects();
        CollectProtected(LUA_GCSTEP, data);
    }

    // The shared "__gc" and "__tostring" functions of bound userdata.
    void PushObjectFinalizer(lua_State* L) const;
    void PushObjectDescriber(lua_State* L) const;

    // Deleting an object while one of its native methods runs (a script
    // callback it raised deletes it) would pull it from under that method:
    // such a delete waits, holding the object, until no frame runs a native
    // function whose argument 1 is `userdata`.
    bool NativeMethodRunning(lua_State* L, const void* userdata, int firstLevel) const;
    void DeferDelete(DIVALuaObject* object, const void* userdata);
    // Drops the holds of the waiting objects whose methods have returned (all
    // of them when `all`).
    void DeletePendingObjects(bool all = false);
    bool HasPendingDeletes() const { return !pendingDeletes_.empty(); }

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
    bool AllocLogEnabled() const { return allocLog_; }

    // Called by every scriptable object's constructor and destructor.
    void OnObjectConstructed(DIVALuaObject* object);
    void OnObjectDestroyed(DIVALuaObject* object);
    // The object's userdata was collected.
    void OnUserdataCollected(DIVALuaObject* object);
    // Keeps the creation traceback of an object made by a factory's "new",
    // taken from the calling state `L` (a coroutine's own stack), else from
    // the coroutine being resumed, else from the main state.
    void RecordCreationTrace(DIVALuaObject* object, lua_State* L = nullptr);

    // Switching the histogram off forgets the tracked objects at once.
    void SetHistogramEnabled(bool enabled);
    bool HistogramEnabled() const { return histogramEnabled_; }
    size_t TrackedObjectCount() const { return liveObjects_.size(); }
    // Switching leak tracking off keeps the tracebacks recorded so far.
    void SetLeakTrackingEnabled(bool enabled) { leakTracking_ = enabled; }
    bool LeakTrackingEnabled() const { return leakTracking_; }
    void ClearLeakRecords() { creationTraces_.clear(); }
    // The recorded creation traceback of an object, or null.
    const std::string* CreationTrace(DIVALuaObject* object) const;

    // Diagnostics on the tracked objects. The reports write to `file`.
    std::map<std::string, int32_t> CountLiveObjectsByClass() const;
    // Nil while the histogram is off, else a table of class name to count.
    void PushLiveObjectCounts(LuaStackView& view) const;
    void ReportHistogram(LogFile& file) const;
    // Collects first, then lists the tracked objects grouped by creation
    // traceback, each group with the Lua paths that still reach it.
    void ReportLeaks(LogFile& file);
    static bool IsLuaIdentifier(const char* text, size_t length);

    static void* Allocate(void* ud, void* block, size_t oldSize, size_t newSize);
    static int OnPanic(lua_State* L);

    // Hands a script error to the host print callback with the state it was
    // raised in, then to the script traceback function, once.
    static void ReportError(const char* message, lua_State* reported);

    // Functions of the module "diva".
    static int traceback(lua_State* L);
    static int debugCall(lua_State* L);
    static int deleteLuaData(lua_State* L);
    static int dump(lua_State* L);
    static int dumpStack(lua_State* L);

    // Prints the value at `index` on standard output, tables recursively;
    // below kMaxDumpDepth levels a table is marked instead of entered.
    static constexpr int kMaxDumpDepth = 200;
    static void DumpValue(lua_State* L, int index, const std::string& name, bool verbose,
                          std::set<const void*>& visited, int depth = 0);

private:
    static int OpenDebugModule(lua_State* L);
    // Writes a line for every path from the value at `value` to a userdata
    // bound to one of `objects`; `visited` is a table of values already seen.
    void FindReferences(LuaStackView& view, int visited, int value, const std::string& path, LogFile& file,
                        const std::set<DIVALuaObject*>& objects);

    bool histogramEnabled_ = false;
    std::set<DIVALuaObject*> liveObjects_;
    bool leakTracking_ = false;
    std::map<DIVALuaObject*, std::string> creationTraces_;

    struct PendingDelete {
        DIVALuaObject* object;  // held until its methods return
        const void* userdata;
    };
    std::vector<PendingDelete> pendingDeletes_;
    bool closing_ = false;
    std::vector<DIVALuaObject*> madeWhileClosing_;
    int finalizerRef_ = LUA_NOREF;
    int describerRef_ = LUA_NOREF;
    int collectorRef_ = LUA_NOREF;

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
