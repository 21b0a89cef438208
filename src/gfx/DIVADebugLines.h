#pragma once

#include "core/ScriptBinding.h"

class DIVADebugLines : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVADebugLines)

    DIVADebugLines();
};
