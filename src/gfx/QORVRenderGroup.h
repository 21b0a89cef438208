#pragma once
// A render table drawn as one render item: when the table that contains the
// group is walked, the group walks its own table in place, into whatever
// frame buffer is bound. A group reached again inside its own walk is
// skipped.

#include "gfx/RenderItem.h"

class QORVRenderGroup : public RenderItem {
    DIVA_FACTORY_CLASS(QORVRenderGroup)

    QORVRenderGroup();

    void RegisterScriptMethods(LuaStackView& view) override;

    void Render() override;

    static int getRenderTable(lua_State* L);
    static int setRenderTable(lua_State* L);

    ItemRenderTable renderTable;
};
