#pragma once
// An action that runs a Lua function as a Lua thread, one resumption per
// update: the first resumption passes the arguments of `run`, every later one
// makes the pending yield return the step. The coroutine stops when its
// function returns or raises an error. While a resumption runs, a count hook
// reports runaway scripts, and the trace profiler sees the thread leave and
// re-enter its "PAUSED" state.
//
// Invariant: the thread a resumption runs on stays kept until that resumption
// has returned. A stop or a `run` during it only takes effect at its end.

#include <string>

#include "sim/DIVAAction.h"

class DIVACoroutine : public DIVAAction {
    DIVA_FACTORY_CLASS(DIVACoroutine)

    // Instructions between two reports of the count hook. Tests lower it.
    static inline int hookInstructionCount = 1000000000;

    DIVACoroutine();

    void OnStop() override;
    void OnUpdate(float step) override { Resume(step); }
    const char* GetDebugName() override { return debugName_.c_str(); }
    bool IsDone() override { return threadValueId_ == kNoValue || threadValueId_ == LUA_REFNIL; }

    // Starts the function below the top `arguments` values of the view's
    // stack with them, under the action manager's root; all are taken off
    // the stack.
    void Run(LuaStackView& view, int arguments);
    // One resumption; `step` becomes the result of the pending yield.
    void Resume(float step);
    lua_State* Thread() const { return thread_; }
    bool IsResuming() const { return resuming_; }

    void RegisterScriptMethods(LuaStackView& view) override;
    void PublishScriptConstants(LuaStackView& view) override;

    static int run(lua_State* L);
    static int getThread(lua_State* L);
    static int resume(lua_State* L);

    // Class functions.
    static int blockOnAction(lua_State* L);
    static int currentThread(lua_State* L);

private:
    // A Lua thread with its kept value, waiting for its first resumption.
    struct StartedThread {
        lua_State* thread = nullptr;
        int32_t valueId = kNoValue;
        int32_t arguments = 0;
    };

    void SetDebugName(lua_State* L, int function);
    StartedThread NewThread(LuaStackView& view, int arguments);
    void ReleaseThread(StartedThread& started);
    void ReleaseThread();
    // The error on top of `thread` goes to the host print and the script
    // traceback function; it is popped.
    static void ReportError(lua_State* thread);

    int32_t threadValueId_ = kNoValue;
    lua_State* thread_ = nullptr;
    int32_t pendingArguments_ = 0;
    std::string debugName_;
    bool firstResume_ = true;
    // Inside this coroutine's own resumption (others it resumes do not count).
    bool resuming_ = false;
    // A thread `run` started during a resumption; it replaces the running one
    // when that resumption ends.
    StartedThread staged_;
};
