#pragma once
// The render manager singleton: draws one frame per host paint by clearing
// the frame and walking the render table that scripts hand it, counts the
// frames (the clock of GPU resource ages), measures the last frame and can
// copy the next finished frame into an image.
//
// A render table is a Lua array walked in order every frame: render items are
// drawn, nested tables walked depth first, functions called (protected) and
// strings printed to the console; any other value ends the walk of its table.
// A table that is already being walked higher up is skipped, so a table that
// contains itself is walked once.

#include <cstdint>
#include <vector>

#include "core/ScriptBinding.h"
#include "gfx/FrameGrab.h"

class DIVAImage;

class DIVARenderMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVARenderMgr)

    DIVARenderMgr();
    ~DIVARenderMgr() override;

    void PublishScriptConstants(LuaStackView& view) override;

    void RenderFrame();
    // Walks the table on top of the stack; anything else is ignored. The
    // stack is as it was afterwards.
    void RenderTable(LuaStackView& view);

    // The value at `index` becomes the render table; nil clears it. Any other
    // value that is not a table is refused with a log line.
    void SetRenderTable(LuaStackView& view, int index);
    void PushRenderTable(LuaStackView& view);
    // The next frame is copied into `image` (held until then; none reads
    // nothing), then the function at `callbackIndex` is called.
    void GrabNextFrame(DIVAImage* image, LuaStackView& view, int callbackIndex);

    static int getRenderTable(lua_State* L);
    static int setRenderTable(lua_State* L);
    static int grabNextFrame(lua_State* L);
    static int getPerformanceDrawCount(lua_State* L);
    static int getPerformanceTimings(lua_State* L);

    FrameGrab grab{*this};
    uint32_t drawCount = 0;
    double frameTime = 0.0;  // seconds
    // Frames rendered so far; resources stamp their last use with it.
    uint32_t frameCounter = 0;

private:
    // Draws, walks, prints or calls the value on top; false when its type
    // ends the walk of the enclosing table.
    bool RenderEntry(LuaStackView& view);
    ScriptRef renderTable_;
    // Identities of the tables being walked, outermost first.
    std::vector<const void*> walkPath_;
};
