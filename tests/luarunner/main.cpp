// Runs one script test in a fresh engine context. The script fails its test by
// raising an error (assert) at its top level; the runner then exits non-zero.

#include <cstdio>

#include "core/GlobalsRegistry.h"
#include "core/ScriptRuntime.h"
#include "rez/REZ.h"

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvanta_luatest script.lua\n");
        return 2;
    }
    NewEngineContext();
    CurrentEngineContext()->HostPrint = PrintAndRemember;
    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    int status;
    {
        ScopedLuaStackView view = runtime->ScopedStackView();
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
