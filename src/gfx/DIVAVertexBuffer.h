#pragma once

#include "core/ScriptClassHolder.h"

class DIVAVertexBuffer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAVertexBuffer)

    DIVAVertexBuffer();
};
