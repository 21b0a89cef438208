// Runs one script test in a fresh engine context. The script fails its test by
// raising an error (assert) at its top level; the runner then exits non-zero.
// The engine runs on a fake clock, with the host's input set up; the
// test-only global runFrames(n) runs n host updates, each after the clock
// moved on by one simulation step. URLs and folders are never opened.

#include <cstdio>

#include "core/GlobalsRegistry.h"
#include "core/ScriptRuntime.h"
#include "rez/REZ.h"
#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"

namespace {

void PrintAndRemember(const char* text, lua_State* L, int)
{
    std::printf("%s\n", text);
    if (L) {
        std::string trace;
        LuaStackView(L).FormatTraceback(1, trace);
        std::fputs(trace.c_str(), stdout);
    }
}

FakeClock* runnerClock;

int RunFrames(lua_State* L)
{
    lua_Integer frames = luaL_checkinteger(L, 1);
    RunFramesOneStepEach(*runnerClock, frames > 0 ? uint32_t(frames) : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvanta_luatest script.lua\n");
        return 2;
    }
    FakeClock clock;
    runnerClock = &clock;
    // Scripts that open URLs or folders start nothing.
    RecordingDesktop desktop;
    desktop.session = false;
    NewEngineContext();
    CurrentEngineContext()->HostPrint = PrintAndRemember;
    SetUpHostInput();
    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    int status;
    {
        ScopedLuaStackView view = runtime->ScopedStackView();
        lua_register(view.State(), "runFrames", RunFrames);
        status = luaL_loadfile(view.State(), argv[1]);
        if (status != 0)
            view.WriteTopMessage(nullptr);
        else
            status = view.CallWithTraceback(0, 0);
    }
    ShutDownEngine();
    bool ok = status == 0;
    std::printf("%s: %s\n", argv[1], ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
