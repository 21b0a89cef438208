/*
 * Declares DIVAAnim on a virtual DIVALuaObject base, with just a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVAAnim : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnim)

    DIVAAnim();
};
