#pragma once
// The styles of the engine's debug outlines, by kind: whether the outline is
// drawn, its colour and its line width. Drawing code applies a style before
// its lines and skips the outline while the style is hidden.

#include <cstdint>

#include "core/ScriptBinding.h"

class DIVADebugLines : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVADebugLines)

    enum StyleId : uint32_t {
        PARTITION_CELLS,
        PARTITION_PADDED_CELLS,
        PROP_MODEL_BOUNDS,
        PROP_WORLD_BOUNDS,
        TEXT_BOX,
        TEXT_BOX_BASELINES,
        TEXT_BOX_LAYOUT,
        STYLE_COUNT,
    };

    struct Style {
        bool visible = false;
        uint32_t color = 0xFFFFFFFF;  // packed, red in the low byte
        float width = 1.0f;
    };

    DIVADebugLines();

    // Null for an id outside the styles; the setters ignore such ids.
    const Style* GetStyle(uint32_t id) const { return id < STYLE_COUNT ? &styles_[id] : nullptr; }
    // Shows the style with the colour and width.
    void SetStyle(uint32_t id, float width, uint32_t color);
    void ShowStyle(uint32_t id, bool show);
    // A visible style's colour and width become the device's pen; false, and
    // the pen untouched, when the style is hidden or unknown.
    bool ApplyStyle(uint32_t id) const;

    void PublishScriptConstants(LuaStackView& view) override;

    static int setStyle(lua_State* L);
    static int showStyle(lua_State* L);

private:
    Style styles_[STYLE_COUNT];
};
