/*
 * Holds one style per StyleId for the engine's debug outlines and lets Lua scripts change them.
 * The script functions setStyle and showStyle read argument 1 as a style id and forward to the
 * singleton's setters. An id outside the table becomes STYLE_COUNT, which the setters ignore.
 * Drawing code calls ApplyStyle, which copies a visible style's colour and width into the graphics
 * device's pen.
 */
#include "gfx/DIVADebugLines.h"

#include "gfx/DIVAGfxDevice.h"

namespace {

// The style id of argument 1, or STYLE_COUNT for anything that names no style.
uint32_t ReadStyleId(const LuaStackView& view)
{
    // A missing argument reads as -1.0 and fails the range test. A fractional id truncates, so 2.7
    // selects style 2, while 7 or more gives STYLE_COUNT.
    const double id = view.ReadDouble(1, -1.0);
    return id >= 0.0 && id < double(DIVADebugLines::STYLE_COUNT) ? uint32_t(id) : DIVADebugLines::STYLE_COUNT;
}

DIVADebugLines* Lines() { return Registry<DIVADebugLines>(); }

}  // namespace

DIVADebugLines::DIVADebugLines()
{
    DeclareTypeRecord<DIVADebugLines, DIVALuaObject>(this);
}

void DIVADebugLines::SetStyle(uint32_t id, float width, uint32_t color)
{
    if (id >= STYLE_COUNT)
        return;
    // Replaces all three fields at once, so a style that was hidden becomes visible again.
    styles_[id] = Style{true, color, width};
}

void DIVADebugLines::ShowStyle(uint32_t id, bool show)
{
    if (id < STYLE_COUNT)
        styles_[id].visible = show;
}

bool DIVADebugLines::ApplyStyle(uint32_t id) const
{
    const Style* style = GetStyle(id);
    if (!style || !style->visible)
        return false;
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    device->StorePenColor32(style->color);
    device->SetPenWidth(style->width);
    return true;
}

// Script class functions ----------------------------------------------------------

int DIVADebugLines::setStyle(lua_State* L)
{
    LuaStackView view(L);
    if (!view.VerifyArgTypes(1, "N"))
        return 0;
    // Arguments 3 to 6 are the colour components and each defaults to 1, so setStyle(id) alone
    // gives width 1 and every component 1.
    const float color[4] = {view.ReadFloat(3, 1.0f), view.ReadFloat(4, 1.0f), view.ReadFloat(5, 1.0f),
                            view.ReadFloat(6, 1.0f)};
    Lines()->SetStyle(ReadStyleId(view), view.ReadFloat(2, 1.0f), DIVAGfxDevice::PackColor(color));
    return 0;
}

int DIVADebugLines::showStyle(lua_State* L)
{
    LuaStackView view(L);
    if (view.VerifyArgTypes(1, "N"))
        Lines()->ShowStyle(ReadStyleId(view), view.ReadBool(2, true));
    return 0;
}

void DIVADebugLines::PublishScriptConstants(LuaStackView& view)
{
    static const luaL_Reg functions[] = {
        {"setStyle", &DIVADebugLines::setStyle},
        {"showStyle", &DIVADebugLines::showStyle},
        {nullptr, nullptr},
    };
    // With a null library name, luaL_register adds the functions to the table on top of the stack,
    // beside the constants published next.
    luaL_register(view.State(), nullptr, functions);
    PublishConstants(view, {
                               {"PARTITION_CELLS", PARTITION_CELLS},
                               {"PARTITION_PADDED_CELLS", PARTITION_PADDED_CELLS},
                               {"PROP_MODEL_BOUNDS", PROP_MODEL_BOUNDS},
                               {"PROP_WORLD_BOUNDS", PROP_WORLD_BOUNDS},
                               {"TEXT_BOX", TEXT_BOX},
                               {"TEXT_BOX_BASELINES", TEXT_BOX_BASELINES},
                               {"TEXT_BOX_LAYOUT", TEXT_BOX_LAYOUT},
                           });
}
