// The run-time's program: creates an engine context and runs "main.lua" from
// the folder it is started in. When the game opens a window (headless until a
// windowing host exists), the program then runs a number of frames, one
// simulation step each, and writes the last one to a PNG file.
//
//   corvanta [--frames N] [--frame-file PATH]
//
// N is 120 by default; PATH is "frame.png" in the folder started in.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HeadlessWindow.h"
#include "audio/DIVAFmodDesigner.h"
#include "gfx/DIVAGfxDevice.h"
#include "rez/REZ.h"
#include "sim/DIVASim.h"

namespace {

constexpr long kDefaultFrames = 120;
constexpr long kMaxFrames = 1000000;

struct Options {
    long frames = kDefaultFrames;
    std::string frameFile = "frame.png";
};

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

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(argv[i], "--frames") == 0 && value) {
            char* end = nullptr;
            options.frames = std::strtol(value, &end, 10);
            if (*end != '\0' || options.frames < 1 || options.frames > kMaxFrames)
                return false;
        } else if (std::strcmp(argv[i], "--frame-file") == 0 && value && *value) {
            options.frameFile = value;
        } else {
            return false;
        }
        ++i;
    }
    return true;
}

// Fixed steps: every update runs one step, whatever the real clock says.
void RunFrames(long frames)
{
    Registry<DIVASim>()->loopFlags = DIVASim::LOOP_FLAGS_FIXED;
    for (long i = 0; i < frames; ++i) {
        REZUpdate();
        REZRender();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: corvanta [--frames N] [--frame-file PATH]\n");
        return 2;
    }
    DIVAGfxDevice::SetFatalErrorHook(ExitOnGfxFailure);
    NewEngineContext();
    CurrentEngineContext()->HostPrint = PrintToConsole;
    CurrentEngineContext()->HostOpenWindow = headless_window::Open;
    SetUpHostInput();
    RegistryGetOrCreate<DIVAFmodDesigner>();
    RegistryGetOrCreate<SingletonClassHolder<DIVAFmodDesigner>>()->Publish();
    bool ok = REZRunScript("main.lua");
    if (!ok)
        std::fprintf(stderr, "corvanta: no runnable main.lua in the current folder\n");
    if (ok && headless_window::IsOpen()) {
        RunFrames(options.frames);
        std::string error;
        ok = headless_window::WriteFramePng(options.frameFile.c_str(), error);
        if (ok)
            std::printf("frame %ld (%d x %d) written to %s\n", options.frames, headless_window::Width(),
                        headless_window::Height(), options.frameFile.c_str());
        else
            std::fprintf(stderr, "corvanta: frame not written to %s: %s\n", options.frameFile.c_str(), error.c_str());
    }
    std::fflush(stdout);
    ShutDownEngine();
    headless_window::Close();
    return ok ? 0 : 1;
}
