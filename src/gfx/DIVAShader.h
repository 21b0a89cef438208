#pragma once

#include "core/ScriptBinding.h"

class DIVAShader : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAShader)

    DIVAShader();
};
