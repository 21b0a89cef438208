/*
 * Declares DIVAAnimCurve on a virtual DIVALuaObject base, with just a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVAAnimCurve : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnimCurve)

    DIVAAnimCurve();
};
