/*
 * Holds what the fuzz targets share in one process: a temporary folder and fake clock made on
 * first use, one engine context started on first request with its documents folder inside that
 * temporary folder, and a headless GL context started after it. Also writes input files, splits
 * and joins multi-part inputs, runs cached Lua check scripts, and reports broken properties by
 * aborting.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/GlobalsRegistry.h"
#include "core/ScriptRuntime.h"
#include "gfx/DIVAGfxDevice.h"
#include "rez/REZ.h"
#include "support/FakeClock.h"
#include "support/HeadlessGl.h"
#include "support/TempDir.h"

namespace {

// Made before the engine context, so destroyed only after the engine's
// shutdown, which the first context registers to run at exit.
struct FuzzProcess {
    TempDir folder;
    FakeClock clock;
};

FuzzProcess& Process()
{
    static FuzzProcess process;
    return process;
}

// Set as soon as the engine context starts being made; FinishFuzzRun reads it, so garbage
// collection never creates the context.
bool engineStarted = false;

class FuzzGl {
public:
    FuzzGl()
    {
        // Start must return an empty string, or the run aborts.
        FuzzExpect(headless_.Start(16, 16).empty(), "no headless GL context");
        DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
        device->SetViewRect(16, 16, 0, 0);
        device->InitForContext();
    }

private:
    HeadlessGl headless_;
};

}  // namespace

void FuzzStartGl()
{
    // The engine context is made first; local statics are destroyed in reverse order, so the GL
    // context goes first.
    FuzzEngineState();
    static FuzzGl gl;
}

lua_State* FuzzEngineState()
{
    static lua_State* state = [] {
        engineStarted = true;
        const std::string documents = Process().folder / "documents";
        ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        NewEngineContext();
        SetUpHostInput();
        return Registry<ScriptRuntime>()->MainState();
    }();
    return state;
}

const std::string& FuzzFolder()
{
    return Process().folder.Path();
}

std::string WriteFuzzFile(const std::string& name, const void* data, size_t size)
{
    // The folder path ends in '/', so plain concatenation gives a path inside it; a failed fopen
    // is silent and the path is still returned.
    const std::string path = FuzzFolder() + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size != 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

std::string WriteFuzzFile(const std::string& name, std::string_view bytes)
{
    return WriteFuzzFile(name, bytes.data(), bytes.size());
}

std::vector<std::string_view> SplitFuzzParts(const uint8_t* data, size_t size, std::string_view separator)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    // "a|b|" split on "|" gives "a", "b" and ""; input without the separator gives one part, and
    // empty input one empty part.
    for (size_t at; (at = rest.find(separator)) != std::string_view::npos;) {
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + separator.size());
    }
    parts.push_back(rest);
    return parts;
}

FuzzBytes JoinFuzzParts(const std::vector<std::string>& parts, std::string_view separator)
{
    FuzzBytes bytes;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes only between parts, so splitting the result gives the parts back
        // unless a part contains the separator.
        if (i != 0)
            bytes.insert(bytes.end(), separator.begin(), separator.end());
        bytes.insert(bytes.end(), parts[i].begin(), parts[i].end());
    }
    return bytes;
}

FuzzBytes BytesOf(std::string_view text)
{
    return FuzzBytes(text.begin(), text.end());
}

void RunCheckScript(const char* chunk, std::string_view argument)
{
    // Keyed by the chunk's pointer, so identical text at two addresses compiles twice; each
    // compiled chunk stays referenced from the registry for the process's life.
    static std::map<const char*, int> compiled;
    lua_State* L = FuzzEngineState();
    const int top = lua_gettop(L);
    auto found = compiled.find(chunk);
    if (found == compiled.end()) {
        FuzzExpect(luaL_loadstring(L, chunk) == 0, "a check script does not compile");
        found = compiled.emplace(chunk, luaL_ref(L, LUA_REGISTRYINDEX)).first;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, found->second);
    lua_pushlstring(L, argument.data(), argument.size());
    if (lua_pcall(L, 1, 0, 0) != 0) {
        const char* error = lua_tostring(L, -1);
        FuzzExpect(false, (std::string("a check script raised an error: ") + (error ? error : "?")).c_str());
    }
    // Restores the stack top, dropping an error message left by a failed call.
    lua_settop(L, top);
}

// libFuzzer may close stderr; the sanitizers' report stream stays open.
extern "C" __attribute__((weak)) void __sanitizer_report_error_summary(const char* summary);

void FuzzExpect(bool holds, const char* what)
{
    if (holds)
        return;
    const std::string message = std::string("fuzz check failed: ") + what;
    std::fprintf(stderr, "%s\n", message.c_str());
    // A weak symbol, null when no sanitizer runtime is linked.
    if (__sanitizer_report_error_summary)
        __sanitizer_report_error_summary(message.c_str());
    std::abort();
}

void FinishFuzzRun()
{
    if (engineStarted)
        Registry<ScriptRuntime>()->CollectAllGarbage();
}
