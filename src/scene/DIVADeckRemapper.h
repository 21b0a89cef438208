#pragma once

#include "core/ScriptClassHolder.h"

class DIVADeckRemapper : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVADeckRemapper)

    DIVADeckRemapper();
};
