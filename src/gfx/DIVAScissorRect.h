#pragma once

#include "core/ScriptClassHolder.h"

class DIVAScissorRect : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAScissorRect)

    DIVAScissorRect();
};
