/*
 * Renders each frame by walking a render table held by the script. Nested tables are walked,
 * engine userdata that are render items render themselves, strings are printed and functions are
 * called, until the first entry of any other type. RenderFrame turns off depth writes, clears,
 * walks the table, flushes pending vertices and deletes, and then serves a pending frame grab. It
 * records the draw count and the frame time whether or not a GL context exists. A path of table
 * identities keeps a table from being walked again inside its own walk.
 */
#include "gfx/DIVARenderMgr.h"

#include <algorithm>

#include "core/ScriptRuntime.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAImage.h"
#include "gfx/RenderItem.h"
#include "util/DeviceTime.h"
#include "util/Log.h"

namespace {

// Pops the last identity of the walk path however the walk of its table ends.
class WalkPathEntry {
public:
    // The constructor pushes and the destructor pops, so every exit from a table walk removes its
    // identity from the path.
    WalkPathEntry(std::vector<const void*>& path, const void* table) : path_(path) { path_.push_back(table); }
    ~WalkPathEntry() { path_.pop_back(); }
    WalkPathEntry(const WalkPathEntry&) = delete;
    WalkPathEntry& operator=(const WalkPathEntry&) = delete;

private:
    std::vector<const void*>& path_;
};

}  // namespace

DIVARenderMgr::DIVARenderMgr()
{
    DeclareTypeRecord<DIVARenderMgr, DIVALuaObject>(this);
    // Room for 16 levels of nesting before the path reallocates.
    walkPath_.reserve(16);
}

DIVARenderMgr::~DIVARenderMgr() = default;

void DIVARenderMgr::RenderFrame()
{
    // The counter and timings advance even on frames that draw nothing.
    ++frameCounter;
    const double t0 = DeviceTimeSeconds();
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    // Nothing can be drawn or read before the host made the GL context.
    if (device->hasContext) {
        // Depth writes stay off outside the layers that ask for them; the
        // cache follows, so that the clear below and later setters see it.
        gl.DepthMask(GL_FALSE);
        device->depthMask = false;
        device->ClearFrame();
        if (renderTable_.IsSet()) {
            ScopedLuaStackView view = Registry<ScriptRuntime>()->ScopedStackView();
            renderTable_.PushValue(view);
            RenderTable(view);
        }
        // Vertices still batched after the walk are drawn here, before the frame is read for a
        // grab.
        device->DrawPendingVertices();
        device->RunPendingDeletes();
        // The grab comes last, so the image holds everything drawn this frame.
        if (grab.Requested())
            grab.Finish([device](DIVAImage& image) { device->ReadFrameIntoImage(image); });
    }
    drawCount = device->drawCalls;
    // Stored in seconds; getPerformanceTimings reports it in milliseconds.
    frameTime = DeviceTimeSeconds() - t0;
}

void DIVARenderMgr::RenderTable(LuaStackView& view)
{
    lua_State* L = view.State();
    // The table to walk is whatever the caller left on top of the stack.
    const int table = lua_gettop(L);
    if (!lua_istable(L, table))
        return;
    const void* identity = lua_topointer(L, table);
    // Only tables on the current path are skipped. For example, t = {a} with a = {t} stops at the
    // inner t, while the same table listed twice as siblings renders twice.
    if (std::find(walkPath_.begin(), walkPath_.end(), identity) != walkPath_.end())
        return;
    // Room for the entry and what a nested walk or call pushes.
    if (!lua_checkstack(L, LUA_MINSTACK))
        return;
    WalkPathEntry entry(walkPath_, identity);
    // Walking goes from index 1 up to the first entry RenderEntry refuses, so {item, nil, item2}
    // renders only item.
    for (int i = 1;; ++i) {
        lua_rawgeti(L, table, i);
        const bool more = RenderEntry(view);
        // The stack is reset to the table, dropping the entry and anything its handling left
        // behind.
        lua_settop(L, table);
        if (!more)
            break;
    }
}

bool DIVARenderMgr::RenderEntry(LuaStackView& view)
{
    lua_State* L = view.State();
    switch (lua_type(L, -1)) {
    case LUA_TUSERDATA:
        // Userdata that are not engine objects, or not render items, are skipped without ending
        // the walk.
        if (EngineUserdata* payload = view.EnginePayload(-1)) {
            if (RenderItem* item = view.CastPayload<RenderItem>(*payload, -1, false))
                item->Render();
        }
        return true;
    case LUA_TTABLE:
        RenderTable(view);
        return true;
    case LUA_TSTRING:
        ConsolePrint("%s\n", lua_tostring(L, -1));
        return true;
    case LUA_TFUNCTION:
        // Functions are called with no arguments in protected mode.
        view.CallProtected(0);
        return true;
    default:
        // Nil, numbers, booleans and other types end the walk of this table.
        return false;
    }
}

void DIVARenderMgr::SetRenderTable(LuaStackView& view, int index)
{
    lua_State* L = view.State();
    const int type = lua_type(L, index);
    // A missing or nil argument clears the render table, so nothing is walked on later frames.
    if (type == LUA_TNONE || type == LUA_TNIL) {
        renderTable_.Reset();
        return;
    }
    if (type != LUA_TTABLE) {
        LogText(nullptr, "DIVARenderMgr.setRenderTable: a render table must be a table, not a %s",
                LuaStackView::TypeNameOf(type));
        return;
    }
    renderTable_.Assign(view, index, false);
}

void DIVARenderMgr::PushRenderTable(LuaStackView& view)
{
    // An unset table pushes nil, so the script getter always returns exactly one value.
    if (!renderTable_.IsSet()) {
        lua_pushnil(view.State());
        return;
    }
    renderTable_.PushValue(view);
}

void DIVARenderMgr::GrabNextFrame(DIVAImage* image, LuaStackView& view, int callbackIndex)
{
    grab.Request(image, view, callbackIndex);
}

// Script class functions ------------------------------------------------------------

namespace {

DIVARenderMgr* Manager()
{
    return Registry<DIVARenderMgr>();
}

}  // namespace

int DIVARenderMgr::getRenderTable(lua_State* L)
{
    LuaStackView view(L);
    Manager()->PushRenderTable(view);
    return 1;
}

int DIVARenderMgr::setRenderTable(lua_State* L)
{
    LuaStackView view(L);
    Manager()->SetRenderTable(view, 1);
    return 0;
}

int DIVARenderMgr::grabNextFrame(lua_State* L)
{
    LuaStackView view(L);
    // The image is read from argument 1 and the callback from argument 2.
    Manager()->GrabNextFrame(view.GetObject<DIVAImage>(1), view, 2);
    return 0;
}

int DIVARenderMgr::getPerformanceDrawCount(lua_State* L)
{
    LuaStackView view(L);
    view.PushUInt(Manager()->drawCount);
    return 1;
}

int DIVARenderMgr::getPerformanceTimings(lua_State* L)
{
    // Converts seconds to milliseconds.
    lua_pushnumber(L, Manager()->frameTime * 1000.0);
    return 1;
}

void DIVARenderMgr::PublishScriptConstants(LuaStackView& view)
{
    static const luaL_Reg functions[] = {
        {"getRenderTable", &DIVARenderMgr::getRenderTable},
        {"setRenderTable", &DIVARenderMgr::setRenderTable},
        {"grabNextFrame", &DIVARenderMgr::grabNextFrame},
        {"getPerformanceDrawCount", &DIVARenderMgr::getPerformanceDrawCount},
        {"getPerformanceTimings", &DIVARenderMgr::getPerformanceTimings},
        {nullptr, nullptr},
    };
    // Registered as class functions that reach the registered manager, not as methods of an
    // instance.
    luaL_register(view.State(), nullptr, functions);
}
