#pragma once

#include "core/ScriptClassHolder.h"

class DIVAIndexBuffer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAIndexBuffer)

    DIVAIndexBuffer();
};
