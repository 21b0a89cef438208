#pragma once

#include "core/ScriptBinding.h"

class DIVAProp : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAProp)

    DIVAProp();
};
