#pragma once

#include "core/ScriptBinding.h"

class DIVAAnimCurveVec : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnimCurveVec)

    DIVAAnimCurveVec();
};
