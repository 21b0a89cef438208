#pragma once

#include "core/ScriptBinding.h"

class DIVACameraFitter2D : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVACameraFitter2D)

    DIVACameraFitter2D();
};
