#pragma once

#include "core/ScriptClassHolder.h"

class DIVAGridSpace : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGridSpace)

    DIVAGridSpace();
};
