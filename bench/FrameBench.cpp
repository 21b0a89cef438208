// Frames of N textured 32 x 32 sprites in one layer, each moved by a script
// every frame, drawn at 1024 x 768 in the headless context; time is per
// rendered frame, a pixel read back after each so the driver's work counts. Beside
// it, when the `love` program is installed, the same scene in LOVE 11 under
// Xvfb (vsync off), which prints its own mean frame time; the counters
// "sprites_per_16.7ms" of both stand side by side.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HeadlessBench.h"
#include "core/ScriptRuntime.h"
#include "rez/REZ.h"
#include "support/TempDir.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kFrameMs = 1000.0 / 60.0;

// Sprites bounce inside the window; the render table's function moves them.
constexpr const char* kScene = R"lua(
local count = ...
local image = DIVAImage.new()
image:init(32, 32)
for y = 0, 31 do for x = 0, 31 do image:setRGBA(x, y, x / 31, y / 31, 0.5, 1) end end
local texture = DIVATexture.new()
texture:load(image)
local viewport = DIVAViewport.new()
viewport:setSize(1024, 768)
viewport:setScale(1024, 768)
viewport:setOffset(-1, -1)
local layer = DIVALayer.new()
layer:setViewport(viewport)
layer:setSortMode(DIVALayer.SORT_NONE)
local quad = DIVAGfxQuad2D.new()
quad:setTexture(texture)
quad:setRect(0, 0, 32, 32)
local props, xs, ys, dxs, dys = {}, {}, {}, {}, {}
math.randomseed(7)
for i = 1, count do
  local prop = DIVAProp.new()
  prop:setDeck(quad)
  layer:insertProp(prop)
  props[i], xs[i], ys[i] = prop, math.random() * 992, math.random() * 736
  dxs[i], dys[i] = math.random() * 4 - 2, math.random() * 4 - 2
end
local function move()
  for i = 1, count do
    local x, y = xs[i] + dxs[i], ys[i] + dys[i]
    if x < 0 or x > 992 then dxs[i] = -dxs[i] end
    if y < 0 or y > 736 then dys[i] = -dys[i] end
    xs[i], ys[i] = x, y
    props[i]:setLoc(x, y)
  end
end
DIVARenderMgr.setRenderTable({ move, layer })
)lua";

// The same scene for LOVE: prints "frame_ms <mean>" after its frames.
constexpr const char* kLoveMain = R"lua(
local count, frames = tonumber(arg[2]), 300
local image = love.image.newImageData(32, 32)
image:mapPixel(function(x, y) return x / 31, y / 31, 0.5, 1 end)
local texture = love.graphics.newImage(image)
local xs, ys, dxs, dys = {}, {}, {}, {}
love.math.setRandomSeed(7)
for i = 1, count do
  xs[i], ys[i] = love.math.random() * 992, love.math.random() * 736
  dxs[i], dys[i] = love.math.random() * 4 - 2, love.math.random() * 4 - 2
end
local drawn, started = 0, nil
function love.update()
  for i = 1, count do
    local x, y = xs[i] + dxs[i], ys[i] + dys[i]
    if x < 0 or x > 992 then dxs[i] = -dxs[i] end
    if y < 0 or y > 736 then dys[i] = -dys[i] end
    xs[i], ys[i] = x, y
  end
end
function love.draw()
  for i = 1, count do love.graphics.draw(texture, xs[i], ys[i]) end
  drawn = drawn + 1
  if drawn == 20 then started = love.timer.getTime() end
  if drawn == 20 + frames then
    print(string.format("frame_ms %f", (love.timer.getTime() - started) * 1000 / frames))
    love.event.quit()
  end
end
)lua";

constexpr const char* kLoveConf =
    "function love.conf(t) t.window.width = 1024; t.window.height = 768; t.window.vsync = 0 end\n";

// Runs the scene script with `count` sprites; its error message, or "".
std::string RunScene(int count)
{
    lua_State* L = Registry<ScriptRuntime>()->MainState();
    if (luaL_loadstring(L, kScene) != 0) {
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }
    lua_pushinteger(L, count);
    if (lua_pcall(L, 1, 0, 0) != 0) {
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }
    return "";
}

void ReportSprites(benchmark::State& state, double msPerFrame)
{
    state.counters["ms_per_frame"] = msPerFrame;
    state.counters["sprites_per_16.7ms"] = double(state.range(0)) * kFrameMs / msPerFrame;
}

void EngineFrames(benchmark::State& state)
{
    HeadlessEngine engine;
    std::string error;
    if (!engine.Start(kWidth, kHeight, error) || !(error = RunScene(int(state.range(0)))).empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 5; ++i)
        REZRender();  // shaders and textures are made on first use
    WaitForFrame();
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        REZRender();
        WaitForFrame();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    ReportSprites(state, totalMs / double(state.iterations()));
}

// One run of LOVE per size; its own frame time is the figure.
void LoveFrames(benchmark::State& state)
{
    if (std::system("command -v love >/dev/null 2>&1 && command -v xvfb-run >/dev/null 2>&1") != 0) {
        state.SkipWithError("love is not installed: no comparison");
        return;
    }
    TempDir dir;
    dir.WriteFile("main.lua", kLoveMain);
    dir.WriteFile("conf.lua", kLoveConf);
    const std::string command =
        "xvfb-run -a love '" + dir.Path() + "' " + std::to_string(int(state.range(0))) + " 2>/dev/null";
    double msPerFrame = 0;
    for (auto _ : state) {
        FILE* out = popen(command.c_str(), "r");
        char line[256];
        while (out && std::fgets(line, sizeof line, out))
            std::sscanf(line, "frame_ms %lf", &msPerFrame);
        if (out)
            pclose(out);
    }
    if (msPerFrame <= 0) {
        state.SkipWithError("love printed no frame time");
        return;
    }
    ReportSprites(state, msPerFrame);
}

}  // namespace

BENCHMARK(EngineFrames)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoveFrames)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
