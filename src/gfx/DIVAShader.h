#pragma once

#include "core/ScriptClassHolder.h"

class DIVAShader : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAShader)

    DIVAShader();
};
