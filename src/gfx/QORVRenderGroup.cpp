/*
 * Renders a group by walking its own render table inside a render scope that is entered before the
 * walk. Scripts read and replace the table through two methods, which are registered after the
 * base object's methods.
 */
#include "gfx/QORVRenderGroup.h"

QORVRenderGroup::QORVRenderGroup()
{
    DeclareTypeRecord<QORVRenderGroup, DIVALuaObject, RenderItem>(this);
}

void QORVRenderGroup::Render()
{
    RenderScope scope(*this);
    if (scope.Entered())
        renderTable.Walk();
}

// Script methods ------------------------------------------------------------------

int QORVRenderGroup::getRenderTable(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<QORVRenderGroup>(view, "U");
    if (!self)
        return 0;
    self->renderTable.Push(view);
    return 1;
}

int QORVRenderGroup::setRenderTable(lua_State* L)
{
    LuaStackView view(L);
    if (auto* self = ScriptSelf<QORVRenderGroup>(view, "U"))
        self->renderTable.Set(view, 2);
    return 0;
}

void QORVRenderGroup::RegisterScriptMethods(LuaStackView& view)
{
    // The base methods are registered first, so a name below would overwrite a base method of the
    // same name.
    DIVALuaObject::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getRenderTable", &QORVRenderGroup::getRenderTable},
        {"setRenderTable", &QORVRenderGroup::setRenderTable},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
