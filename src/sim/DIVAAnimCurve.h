#pragma once

#include "core/ScriptBinding.h"

class DIVAAnimCurve : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnimCurve)

    DIVAAnimCurve();
};
