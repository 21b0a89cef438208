/*
 * Declares DIVACoroutine on a virtual DIVALuaObject base, with just a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVACoroutine : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVACoroutine)

    DIVACoroutine();
};
