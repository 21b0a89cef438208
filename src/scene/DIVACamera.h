#pragma once

#include "core/ScriptBinding.h"

class DIVACamera : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVACamera)

    DIVACamera();
};
