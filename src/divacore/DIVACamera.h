/*
 * Declares DIVACamera on a virtual DIVALuaObject base, with just a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVACamera : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVACamera)

    DIVACamera();
};
