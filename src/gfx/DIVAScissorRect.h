#pragma once

#include "core/ScriptBinding.h"

class DIVAScissorRect : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAScissorRect)

    DIVAScissorRect();
};
