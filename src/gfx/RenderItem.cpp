/*
 * Holds a render table as a script reference. When walked, it pushes the table onto a scoped stack
 * view and hands it to the render manager. Set drops any old reference before taking the new
 * value.
 */
#include "gfx/RenderItem.h"

#include "core/ScriptRuntime.h"
#include "gfx/DIVARenderMgr.h"

RenderItem::RenderItem()
{
    DeclareTypeRecord<RenderItem, DIVALuaObject>(this);
}

void ItemRenderTable::Set(LuaStackView& view, int index)
{
    ref_.Reset();
    ref_.Assign(view, index, false);
}

void ItemRenderTable::Push(LuaStackView& view)
{
    if (ref_.IsSet())
        ref_.PushValue(view);  // nil when the value is gone
    else
        lua_pushnil(view.State());
}

void ItemRenderTable::Walk()
{
    if (!ref_.IsSet())
        return;
    ScopedLuaStackView view = Registry<ScriptRuntime>()->ScopedStackView();
    if (ref_.PushValue(view))
        Registry<DIVARenderMgr>()->RenderTable(view);
}
