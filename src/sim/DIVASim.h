#pragma once
// The simulation singleton: runs one frame per host tick. It is the context's
// teardown hook: when the context ends, its EVENT_FINALIZE listener runs while
// every singleton still exists. Its class functions also carry the scripts'
// diagnostics of the Lua runtime.

#include <memory>

#include "core/EventEmitter.h"
#include "core/GlobalsRegistry.h"
#include "core/ScriptBinding.h"
#include "util/TaskWorkerThread.h"

class LogFile;

class DIVASim : public RegistryTeardownHook, public SingletonEventEmitter {
    DIVA_SINGLETON_CLASS(DIVASim)

    enum : uint32_t { EVENT_FINALIZE = 0 };

    DIVASim();

    void Finalize() override;
    void RunFrame();

    void PublishScriptConstants(LuaStackView& view) override;

    static int setListener(lua_State* L);

    TaskWorkerThread& TaskThread() { return taskThread_; }

    // Diagnostics of the Lua runtime.
    static int forceGarbageCollection(lua_State* L);
    static int getLuaObjectCount(lua_State* L);
    static int getHistogram(lua_State* L);
    static int setHistogramEnabled(lua_State* L);
    static int reportHistogram(lua_State* L);
    static int setLeakTrackingEnabled(lua_State* L);
    static int reportLeaks(lua_State* L);
    static int setLuaAllocLogEnabled(lua_State* L);
    static int setTraceback(lua_State* L);

    // Where the diagnostic reports go: the log's current file, the console
    // while none is open. Held for the whole report, which may run scripts.
    static std::shared_ptr<LogFile> ReportFile();

    // The fixed length of one simulation step, in seconds.
    double step = 1.0 / 60.0;

private:
    // Destroyed with the singleton, which stops and joins the thread.
    TaskWorkerThread taskThread_;
};
