#pragma once

#include "core/ScriptClassHolder.h"

class DIVADraw : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVADraw)

    DIVADraw();
};
