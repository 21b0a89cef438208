/*
 * Implements a deck whose drawing and measuring are handed to Lua functions it keeps as
 * references, with a stored rectangle as the bounds when no rect callback is set. Measuring calls
 * the kept function, reads four numbers and orders each axis into a flat box; drawing sets a
 * coordinate-and-colour vertex format over the device batch, then calls the draw function with
 * item, offsets and scales. The script setters keep the functions and the rectangle; only a new
 * total-rect callback marks the bounds dirty.
 */
#include "scene/DIVAScriptDeck.h"

#include <algorithm>

#include "core/ScriptRuntime.h"
#include "gfx/BuiltinShaders.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/VertexFormatPresets.h"

DIVAScriptDeck::DIVAScriptDeck()
{
    DeclareTypeRecord<DIVAScriptDeck, Deck>(this);
    // Script-drawn items default to the line shader.
    defaultShaderId = LINE_SHADER;
}

AxisAlignedBox DIVAScriptDeck::MeasureByCallback(int32_t callback, const uint32_t* item)
{
    const StrongRef<DIVAScriptDeck> hold(this);
    float values[4] = {};
    {
        ScopedLuaStackView view = Registry<ScriptRuntime>()->ScopedStackView();
        lua_State* L = view.State();
        if (PushKeptValue(view, callback)) {
            if (item)
                view.PushUInt(*item);
            // Four results are requested and read at stack indices -4 to -1, so the first result
            // is x0; when the call fails the values stay 0 and the box is empty at the origin.
            if (view.CallWithTraceback(item ? 1 : 0, 4) == 0) {
                for (int k = 0; k < 4; ++k)
                    values[k] = float(lua_tonumber(L, k - 4));
            }
        }
    }
    // Example: results 5, 1, 2, 3 give x from 2 to 5 and y from 1 to 3, with z 0 on both corners.
    AxisAlignedBox box{{values[0], values[1], 0.0f}, {values[2], values[3], 0.0f}};
    if (box.min.x > box.max.x)
        std::swap(box.min.x, box.max.x);
    if (box.min.y > box.max.y)
        std::swap(box.min.y, box.max.y);
    return box;
}

AxisAlignedBox DIVAScriptDeck::GetAllItemsBounds()
{
    return IsSet(totalRectCallback_) ? MeasureByCallback(totalRectCallback_, nullptr) : AxisAlignedBox::OfRect(rect_);
}

AxisAlignedBox DIVAScriptDeck::ComputeItemBounds(uint32_t item)
{
    return IsSet(rectCallback_) ? MeasureByCallback(rectCallback_, &item) : AxisAlignedBox::OfRect(rect_);
}

void DIVAScriptDeck::DrawItem(uint32_t item, float x, float y, float, float xScale, float yScale, float)
{
    // Without a draw callback nothing is set up, so the vertex format and transform stages stay as
    // they were.
    if (!HasDrawCallback())
        return;
    const StrongRef<DIVAScriptDeck> hold(this);
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    device->UseVertexFormat(Registry<VertexFormatPresets>()->Get(VERTEX_PRESET_COORD_COLOR),
                            VertexSource::FromMemory(device->Batch()));
    device->SetCpuTransformStages(3);
    ScopedLuaStackView view = Registry<ScriptRuntime>()->ScopedStackView();
    if (!PushKeptValue(view, drawCallback_))
        return;
    view.PushUInt(item);
    view.PushFloat(x);
    view.PushFloat(y);
    view.PushFloat(xScale);
    view.PushFloat(yScale);
    view.CallWithTraceback(5, 0);
}

// Script methods ------------------------------------------------------------------

namespace {

using Self = DIVAScriptDeck;

}  // namespace

int DIVAScriptDeck::setDrawCallback(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UF"))
        self->KeepValue(view, 2, self->drawCallback_);
    return 0;
}

int DIVAScriptDeck::setRect(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UNNNN"))
        self->SetRect(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f),
                      view.ReadFloat(5, 0.0f));
    return 0;
}

int DIVAScriptDeck::setRectCallback(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UF"))
        self->KeepValue(view, 2, self->rectCallback_);
    return 0;
}

int DIVAScriptDeck::setTotalRectCallback(lua_State* L)
{
    LuaStackView view(L);
    Self* self = ScriptSelf<Self>(view, "UF");
    if (!self)
        return 0;
    self->KeepValue(view, 2, self->totalRectCallback_);
    // The total bounds may depend on the new callback, so they are marked for recomputation;
    // setRect and setRectCallback mark nothing.
    self->MarkBoundsDirty();
    return 0;
}

void DIVAScriptDeck::RegisterScriptMethods(LuaStackView& view)
{
    Deck::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"setDrawCallback", &DIVAScriptDeck::setDrawCallback},
        {"setRect", &DIVAScriptDeck::setRect},
        {"setRectCallback", &DIVAScriptDeck::setRectCallback},
        {"setTotalRectCallback", &DIVAScriptDeck::setTotalRectCallback},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
