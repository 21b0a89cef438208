#pragma once

#include "core/ScriptClassHolder.h"

class DIVAVertexFormat : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAVertexFormat)

    DIVAVertexFormat();
};
