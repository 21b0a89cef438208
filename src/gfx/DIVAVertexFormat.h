#pragma once

#include "core/ScriptBinding.h"

class DIVAVertexFormat : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAVertexFormat)

    DIVAVertexFormat();
};
