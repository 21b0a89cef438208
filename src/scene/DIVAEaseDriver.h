#pragma once

#include "core/ScriptBinding.h"

class DIVAEaseDriver : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAEaseDriver)

    DIVAEaseDriver();
};

// The answer of a timed move or seek (a length above 0) while ease drivers
// cannot run: a log line naming the method, and no driver.
int TimedMoveUnavailable(lua_State* L, const char* method);
