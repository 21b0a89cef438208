#pragma once

#include "core/ScriptClassHolder.h"

class DIVAAnimCurveVec : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnimCurveVec)

    DIVAAnimCurveVec();
};
