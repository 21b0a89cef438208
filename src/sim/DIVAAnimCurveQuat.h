#pragma once

#include "core/ScriptBinding.h"

class DIVAAnimCurveQuat : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnimCurveQuat)

    DIVAAnimCurveQuat();
};
