#pragma once

#include "core/ScriptBinding.h"

class DIVAGridSpace : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGridSpace)

    DIVAGridSpace();
};
