#pragma once

#include "core/ScriptBinding.h"

class DIVAAnim : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnim)

    DIVAAnim();
};
