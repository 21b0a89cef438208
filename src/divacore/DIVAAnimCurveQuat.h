/*
 * Declares DIVAAnimCurveQuat on a virtual DIVALuaObject base, with just a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVAAnimCurveQuat : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnimCurveQuat)

    DIVAAnimCurveQuat();
};
