#pragma once

#include "core/ScriptClassHolder.h"

class DIVAAnim : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAAnim)

    DIVAAnim();
};
