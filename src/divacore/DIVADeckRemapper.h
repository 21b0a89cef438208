/*
 * Declares DIVADeckRemapper on a virtual DIVALuaObject base, with just a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVADeckRemapper : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVADeckRemapper)

    DIVADeckRemapper();
};
