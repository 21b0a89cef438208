#pragma once

#include "core/ScriptClassHolder.h"

class DIVAAnimCurveQuat : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnimCurveQuat)

    DIVAAnimCurveQuat();
};
