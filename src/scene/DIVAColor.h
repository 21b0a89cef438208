#pragma once

#include "core/ScriptClassHolder.h"

class DIVAColor : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAColor)

    DIVAColor();
};
