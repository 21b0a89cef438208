#pragma once

#include "core/ScriptClassHolder.h"

class DIVAProp : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAProp)

    DIVAProp();
};
