/*
 * Declares DIVADataIOAction on a virtual DIVALuaObject base, with just a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVADataIOAction : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVADataIOAction)

    DIVADataIOAction();
};
