#pragma once
// A deck whose items are drawn and measured by script functions kept by the
// deck: a draw callback, a rect callback per item and a total-rect callback
// for all items. Without a rect callback items measure as the stored rect.
//
// Callbacks run on the main Lua state under the runtime's traceback handler;
// an error is reported and its results read as 0. The deck holds itself
// while one runs, so a callback that drops the deck's last holder frees
// nothing still in use.

#include <cstdint>

#include "scene/Deck.h"
#include "util/Rect2D.h"

class DIVAScriptDeck : public Deck {
    DIVA_FACTORY_CLASS(DIVAScriptDeck)

    DIVAScriptDeck();

    AxisAlignedBox GetAllItemsBounds() override;
    // Preset 0 over the batch and the CPU transform of all three stages,
    // then the draw callback with the item, the offsets and the scales.
    void DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float zScale) override;
    AxisAlignedBox ComputeItemBounds(uint32_t item) override;

    // Stored as given: x0, x1 are x min and max, y0, y1 y min and max.
    void SetRect(float x0, float y0, float x1, float y1) { rect_ = Rect2D{x0, x1, y0, y1}; }
    bool HasDrawCallback() const { return IsSet(drawCallback_); }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int setDrawCallback(lua_State* L);
    static int setRect(lua_State* L);
    static int setRectCallback(lua_State* L);
    static int setTotalRectCallback(lua_State* L);

private:
    static bool IsSet(int32_t id) { return id != kNoValue && id != LUA_REFNIL; }
    // The box of the callback's four results (x0, y0, x1, y1), each axis
    // ordered; called with the item when one is given, else without arguments.
    AxisAlignedBox MeasureByCallback(int32_t callback, const uint32_t* item);

    Rect2D rect_;
    int32_t drawCallback_ = kNoValue;
    int32_t rectCallback_ = kNoValue;
    int32_t totalRectCallback_ = kNoValue;
};
