#pragma once

#include "core/ScriptBinding.h"

class DIVAVertexBuffer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAVertexBuffer)

    DIVAVertexBuffer();
};
