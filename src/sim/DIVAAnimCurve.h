#pragma once

#include "core/ScriptClassHolder.h"

class DIVAAnimCurve : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnimCurve)

    DIVAAnimCurve();
};
