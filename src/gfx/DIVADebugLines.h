#pragma once

#include "core/ScriptClassHolder.h"

class DIVADebugLines : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVADebugLines)

    DIVADebugLines();
};
