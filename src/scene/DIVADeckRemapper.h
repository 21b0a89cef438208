#pragma once

#include "core/ScriptBinding.h"

class DIVADeckRemapper : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVADeckRemapper)

    DIVADeckRemapper();
};
