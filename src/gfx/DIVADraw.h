#pragma once

#include "core/ScriptBinding.h"

class DIVADraw : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVADraw)

    DIVADraw();
};
