#pragma once

#include "core/ScriptClassHolder.h"

class DIVACamera : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVACamera)

    DIVACamera();
};
