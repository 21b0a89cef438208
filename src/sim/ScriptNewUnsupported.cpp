/*
 * Script-facing "new" that only logs DIVA_NewIsUnsupported and returns nothing, plus the helper
 * that installs it on a class table.
 */
#include "sim/ScriptNewUnsupported.h"

#include "core/DIVALogMgr.h"

int ScriptNewUnsupported(lua_State* L)
{
    LogById(L, DIVA_NewIsUnsupported);
    return 0;
}

void PublishNewUnsupported(LuaStackView& view)
{
    lua_pushcfunction(view.State(), &ScriptNewUnsupported);
    lua_setfield(view.State(), -2, "new");
}
