/*
 * Declares DIVAAnimCurveVec on a virtual DIVALuaObject base, with just a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVAAnimCurveVec : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnimCurveVec)

    DIVAAnimCurveVec();
};
