#pragma once
// The class function "new" of script classes that scripts may not
// instantiate. The holder's "new" is fixed, so such a class stores this one
// over it from its PublishScriptConstants, which runs later.

#include "core/LuaStackView.h"

// Logs DIVA_NewIsUnsupported and answers nothing.
int ScriptNewUnsupported(lua_State* L);
// Stores ScriptNewUnsupported as "new" of the class table on top.
void PublishNewUnsupported(LuaStackView& view);
