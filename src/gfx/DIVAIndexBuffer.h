#pragma once

#include "core/ScriptBinding.h"

class DIVAIndexBuffer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAIndexBuffer)

    DIVAIndexBuffer();
};
