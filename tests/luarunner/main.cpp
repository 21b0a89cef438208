// Runs one script test in a fresh engine context. The script fails its test by
// raising an error (assert) at its top level; the runner then exits non-zero.
// The engine runs on a fake clock, with the host's input set up; the
// test-only global runFrames(n) runs n host updates, each after the clock
// moved on by one simulation step. URLs and folders are never opened.
// Scripts that draw call startGraphics(width, height) first: the engine then
// runs over a headless GL context with a frame of that size; renderFrame()
// renders one frame and readPixel(x, y) answers the r, g, b, a bytes of the
// frame at (x, y), y growing downwards.

#include <cstdio>

#include <memory>
#include <string>

#include "core/GlobalsRegistry.h"
#include "core/ScriptRuntime.h"
#include "gfx/DIVAGfxDevice.h"
#include "rez/REZ.h"
#include "support/FakeClock.h"
#include "support/HeadlessGl.h"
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

// Not locals of StartGraphics: luaL_error's unwinding skips destructors.
std::unique_ptr<HeadlessGl> headlessGl;
std::string startError;
uint32_t frameHeight = 0;

int StartGraphics(lua_State* L)
{
    const lua_Integer width = luaL_checkinteger(L, 1);
    const lua_Integer height = luaL_checkinteger(L, 2);
    if (headlessGl)
        return luaL_error(L, "startGraphics: graphics are already started");
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return luaL_error(L, "startGraphics: a frame of 1 to 4096 pixels per side");
    headlessGl = std::make_unique<HeadlessGl>();
    startError = headlessGl->Start(uint32_t(width), uint32_t(height));
    if (!startError.empty()) {
        headlessGl.reset();
        return luaL_error(L, "startGraphics: %s", startError.c_str());
    }
    frameHeight = uint32_t(height);
    SetGfxViewRect(int(width), int(height), 0, 0);
    Registry<DIVAGfxDevice>()->InitForContext();
    return 0;
}

int RenderFrame(lua_State* L)
{
    if (!headlessGl)
        return luaL_error(L, "renderFrame: call startGraphics first");
    REZRender();
    return 0;
}

int ReadPixel(lua_State* L)
{
    if (!headlessGl)
        return luaL_error(L, "readPixel: call startGraphics first");
    const lua_Integer x = luaL_checkinteger(L, 1);
    const lua_Integer y = luaL_checkinteger(L, 2);
    unsigned char pixel[4] = {};
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.ReadPixels(GLint(x), GLint(frameHeight) - 1 - GLint(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    for (unsigned char byte : pixel)
        lua_pushinteger(L, byte);
    return 4;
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
        lua_register(view.State(), "startGraphics", StartGraphics);
        lua_register(view.State(), "renderFrame", RenderFrame);
        lua_register(view.State(), "readPixel", ReadPixel);
        status = luaL_loadfile(view.State(), argv[1]);
        if (status != 0)
            view.WriteTopMessage(nullptr);
        else
            status = view.CallWithTraceback(0, 0);
    }
    headlessGl.reset();
    ShutDownEngine();
    bool ok = status == 0;
    std::printf("%s: %s\n", argv[1], ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
