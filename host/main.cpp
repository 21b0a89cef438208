// The run-time's program: creates an engine context and runs "main.lua" from
// the folder it is started in.

#include <cstdio>
#include <cstdlib>

#include "audio/DIVAFmodDesigner.h"
#include "gfx/DIVAGfxDevice.h"
#include "rez/REZ.h"

namespace {

void PrintToConsole(const char* text, lua_State*, int)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A GL context the device cannot draw with ends the program.
void ExitOnGfxFailure(const char*)
{
    std::fflush(stdout);
    std::exit(1);
}

}  // namespace

int main()
{
    DIVAGfxDevice::SetFatalErrorHook(ExitOnGfxFailure);
    NewEngineContext();
    CurrentEngineContext()->HostPrint = PrintToConsole;
    SetUpHostInput();
    RegistryGetOrCreate<DIVAFmodDesigner>();
    RegistryGetOrCreate<SingletonClassHolder<DIVAFmodDesigner>>()->Publish();
    bool ran = REZRunScript("main.lua");
    if (!ran)
        std::fprintf(stderr, "corvanta: no runnable main.lua in the current folder\n");
    std::fflush(stdout);
    ShutDownEngine();
    return ran ? 0 : 1;
}
