#pragma once

#include "core/ScriptBinding.h"

class DIVAColor : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAColor)

    DIVAColor();
};
