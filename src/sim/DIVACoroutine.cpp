/*
 * Runs a script function as a Lua thread owned by an action. Run creates the thread, moves the
 * function and its arguments onto it, keeps it by a value id, and attaches the action under the
 * manager's root; each update then resumes it once. While resuming_ is set, a stop or a new run is
 * deferred through staged_ and applied when lua_resume returns. The profiler is told of thread
 * creation, destruction, resumption and pause, and the runtime's active coroutine is swapped
 * around each resumption.
 */
#include "sim/DIVACoroutine.h"

#include "core/QORVProfiler.h"
#include "core/ScriptRuntime.h"
#include "sim/DIVAActionMgr.h"
#include "util/TextFormat.h"

namespace {

// Both helpers return null when the registry holds no such object, so every caller must cope with
// a missing manager or runtime.
DIVAActionMgr* Manager() { return RegistryHas<DIVAActionMgr>() ? Registry<DIVAActionMgr>() : nullptr; }
ScriptRuntime* Runtime() { return RegistryHas<ScriptRuntime>() ? Registry<ScriptRuntime>() : nullptr; }

// Reports, never stops: a long computation may be meant.
void CountHook(lua_State* L, lua_Debug* ar)
{
    // Fills in the name, source and line fields before the traceback is formatted.
    lua_getinfo(L, "nSl", ar);
    std::string trace;
    LuaStackView(L).FormatTraceback(1, trace);
    ConsolePrintf("%s\n", trace.c_str());
}

// Lua resumes only a thread that has not started or that yielded. A running
// or finished one would be refused with the caller's stack cut, or resumed
// from below its stack.
bool IsResumable(lua_State* thread)
{
    lua_Debug ar;
    if (lua_status(thread) == LUA_YIELD)
        return true;
    // For status 0, a thread with no active frame but a value on its stack (the function to start)
    // is unstarted. A thread with a frame is running, and one with an empty stack has finished.
    return lua_status(thread) == 0 && lua_getstack(thread, 0, &ar) == 0 && lua_gettop(thread) > 0;
}

}  // namespace

DIVACoroutine::DIVACoroutine()
{
    DeclareTypeRecord<DIVACoroutine, DIVAAction>(this);
}

void DIVACoroutine::OnStop()
{
    // Captured before the base stop, so the release below happens only if thread_ is still that
    // same thread afterwards.
    lua_State* stopping = thread_;
    DIVAAction::OnStop();
    // The running thread is released when its resumption ends; a thread the
    // listener started with `run` is not the one that stopped.
    if (resuming_)
        ReleaseThread(staged_);
    else if (thread_ == stopping)
        ReleaseThread();
}

void DIVACoroutine::SetDebugName(lua_State* L, int function)
{
    lua_Debug ar;
    lua_pushvalue(L, function);
    // The '>' option takes the function pushed above off the stack.
    if (!lua_getinfo(L, ">Snl", &ar))
        return;
    const char* what = ar.what ? ar.what : "??";
    const bool native = ar.what && ar.what[0] == 'C';
    const char* source = ar.source ? ar.source : (native ? "@?" : "@<string>");
    debugName_.clear();
    if (ar.name)
        StringAppendFormat(debugName_, "%s:%s%s:%d", what, ar.name, source, ar.linedefined);
    else
        StringAppendFormat(debugName_, "%s:%s:%d", what, source, ar.linedefined);
}

DIVACoroutine::StartedThread DIVACoroutine::NewThread(LuaStackView& view, int arguments)
{
    lua_State* L = view.State();
    StartedThread started;
    // lua_newthread pushes the new thread on L; it is kept by id and then popped.
    lua_State* thread = lua_newthread(L);
    KeepValue(view, -1, started.valueId);
    lua_pop(L, 1);
    // Kept nowhere, the thread would be collected under the coroutine.
    if (started.valueId <= 0 || !lua_checkstack(thread, arguments + 1)) {
        ReleaseKeptValue(started.valueId);
        return started;
    }
    // Moves the function and its arguments, the top arguments + 1 values, onto the new thread,
    // where the first lua_resume calls the function with them.
    lua_xmove(L, thread, arguments + 1);
    started.thread = thread;
    started.arguments = arguments;
    if (QORVProfiler* profiler = Profiler())
        profiler->CoroutineCreated(QORVProfiler::LuaThreadId(thread));
    return started;
}

void DIVACoroutine::Run(LuaStackView& view, int arguments)
{
    DIVAActionMgr* manager = Manager();
    if (!manager)
        return;
    // The function sits just below the arguments. Example: for c:run(f, a, b), Top is 4 and
    // arguments is 2, so the function is at index 2.
    if (manager->threadInfoEnabled)
        SetDebugName(view.State(), view.Top() - arguments);
    StartedThread started = NewThread(view, arguments);
    if (!started.thread)
        return;
    // The running thread must stay kept until its resumption returns, so the new one is staged,
    // replacing and releasing any thread staged before it.
    if (resuming_) {
        ReleaseThread(staged_);
        staged_ = started;
    } else {
        ReleaseThread();
        thread_ = started.thread;
        threadValueId_ = started.valueId;
        pendingArguments_ = started.arguments;
        firstResume_ = true;
    }
    // Attaching and unpausing here puts the action back under the root even if it had been stopped
    // or detached.
    Attach(manager->GetOrCreateRoot());
    SetPaused(false);
}

void DIVACoroutine::ReleaseThread(StartedThread& started)
{
    if (!started.thread)
        return;
    ReleaseKeptValue(started.valueId);
    if (QORVProfiler* profiler = Profiler())
        profiler->CoroutineDestroyed(QORVProfiler::LuaThreadId(started.thread));
    started = StartedThread{};
}

void DIVACoroutine::ReleaseThread()
{
    // The current thread's fields are wrapped so the shared release path treats it like a staged
    // thread.
    StartedThread current{thread_, threadValueId_, pendingArguments_};
    if (thread_)
        lua_sethook(thread_, nullptr, 0, 0);
    ReleaseThread(current);
    thread_ = nullptr;
    threadValueId_ = kNoValue;
    pendingArguments_ = 0;
}

void DIVACoroutine::ReportError(lua_State* thread)
{
    const char* message = nullptr;
    if (lua_type(thread, -1) == LUA_TSTRING || lua_type(thread, -1) == LUA_TNUMBER)
        message = lua_tostring(thread, -1);
    ScriptRuntime::ReportError(message, thread);
    lua_pop(thread, 1);
}

void DIVACoroutine::Resume(float step)
{
    // Skips when there is no thread, when this coroutine is already inside its own resumption, or
    // when Lua would refuse the thread.
    if (!thread_ || resuming_ || !IsResumable(thread_))
        return;
    // The strong reference keeps the action alive even if script code run during the resumption
    // drops every other reference.
    StrongRef<DIVACoroutine> self(this);
    lua_State* thread = thread_;
    lua_sethook(thread, &CountHook, LUA_MASKCOUNT, hookInstructionCount);
    ScriptRuntime* runtime = Runtime();
    // The outer active coroutine is saved and restored, so nesting resumptions of different
    // coroutines leaves the runtime pointing at the right one.
    lua_State* outer = runtime ? runtime->ActiveCoroutine() : nullptr;
    if (runtime)
        runtime->SetActiveCoroutine(thread);
    QORVProfiler* profiler = Profiler();
    const uint32_t threadId = QORVProfiler::LuaThreadId(thread);
    if (profiler)
        profiler->CoroutineResuming(threadId);

    resuming_ = true;
    int status;
    // The first resumption hands over the arguments Run moved in; later ones push the step as the
    // yield's result. Example: an update with step 0.016 makes the pending coroutine.yield()
    // return 0.016.
    if (firstResume_) {
        firstResume_ = false;
        int arguments = pendingArguments_;
        pendingArguments_ = 0;
        status = lua_resume(thread, arguments);
    } else {
        lua_pushnumber(thread, step);
        status = lua_resume(thread, 1);
    }
    if (profiler)
        profiler->CoroutinePaused(threadId);
    if (runtime)
        runtime->SetActiveCoroutine(outer);
    // Still resuming while the error runs script code: a stop from there
    // must leave the thread kept until it is popped.
    if (status != 0 && status != LUA_YIELD)
        ReportError(thread);
    resuming_ = false;

    // The old thread is dropped even if it only yielded; the staged one starts on the next update.
    if (staged_.thread) {
        // `run` during the resumption: the new thread takes over.
        ReleaseThread();
        thread_ = staged_.thread;
        threadValueId_ = staged_.valueId;
        pendingArguments_ = staged_.arguments;
        firstResume_ = true;
        staged_ = StartedThread{};
        return;
    }
    // Without a parent, the thread is released now, completing the release that OnStop skipped
    // while resuming_ was set.
    if (!Parent()) {
        ReleaseThread();
        return;
    }
    // A yield keeps the thread for the next update; the hook stays off until then.
    if (status == LUA_YIELD) {
        lua_sethook(thread, nullptr, 0, 0);
        return;
    }
    // The function returned or raised an error: the action detaches, but the thread is not
    // released here.
    Attach(nullptr);
    SetPaused(false);
    if (thread_)
        lua_sethook(thread_, nullptr, 0, 0);
}

// Script methods ------------------------------------------------------------------

int DIVACoroutine::run(lua_State* L)
{
    LuaStackView view(L);
    DIVACoroutine* self = ScriptSelf<DIVACoroutine>(view, "UF");
    // The function must be argument 2, and every value above it is passed on. Example: c:run(f, 1,
    // 2) gives Top 4 and 2 arguments.
    if (self && view.Top() >= 2)
        self->Run(view, view.Top() - 2);
    return 0;
}

int DIVACoroutine::getThread(lua_State* L)
{
    LuaStackView view(L);
    DIVACoroutine* self = ScriptSelf<DIVACoroutine>(view, "U");
    if (!self || !self->thread_)
        return 0;
    // A failed push still leaves one value on the stack; it is popped so the call returns nothing.
    if (!self->PushKeptValue(view, self->threadValueId_)) {
        lua_pop(L, 1);
        return 0;
    }
    return 1;
}

int DIVACoroutine::resume(lua_State* L)
{
    LuaStackView view(L);
    DIVACoroutine* self = ScriptSelf<DIVACoroutine>(view, "U");
    if (!self)
        return 0;
    // The last argument's index is taken before resuming and that value is returned afterwards.
    // With no extra argument, resume returns the coroutine itself.
    const int last = view.Top();
    self->Resume(0.0f);
    lua_pushvalue(L, last);
    return 1;
}

int DIVACoroutine::blockOnAction(lua_State* L)
{
    LuaStackView view(L);
    // Checked whatever the type-check setting: a wrong argument must not yield.
    if (!view.VerifyArgTypes(1, "U"))
        return 0;
    DIVAActionMgr* manager = Manager();
    if (!manager || !manager->currentAction)
        return 0;
    DIVAAction* action = view.GetObject<DIVAAction>(1);
    if (!action)
        return 0;
    // The manager's current action waits on the given one, then the calling thread yields with no
    // results.
    action->Block(manager->currentAction);
    return lua_yield(L, 0);
}

int DIVACoroutine::currentThread(lua_State* L)
{
    DIVAActionMgr* manager = Manager();
    // Returns nothing when called outside any action.
    if (!manager || !manager->currentAction)
        return 0;
    LuaStackView view(L);
    view.PushObject(manager->currentAction);
    return 1;
}

void DIVACoroutine::PublishScriptConstants(LuaStackView& view)
{
    // These two are class functions, registered alongside the inherited constants rather than
    // among the instance methods.
    DIVAAction::PublishScriptConstants(view);
    static const luaL_Reg functions[] = {
        {"blockOnAction", &DIVACoroutine::blockOnAction},
        {"currentThread", &DIVACoroutine::currentThread},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, functions);
}

void DIVACoroutine::RegisterScriptMethods(LuaStackView& view)
{
    DIVAAction::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"run", &DIVACoroutine::run},
        {"getThread", &DIVACoroutine::getThread},
        {"resume", &DIVACoroutine::resume},
        {nullptr, nullptr},
    };
    lua_State* L = view.State();
    luaL_register(L, nullptr, methods);
    // Lua's own coroutine.create, for scripts that want a bare thread.
    lua_getglobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "create");
        // The method table sits below the coroutine table and the function, hence index -3. The
        // pop that follows removes the coroutine global whether or not it was a table.
        lua_setfield(L, -3, "create");
    }
    lua_pop(L, 1);
}
