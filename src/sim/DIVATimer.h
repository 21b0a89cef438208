#pragma once

#include "core/ScriptClassHolder.h"

class DIVATimer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATimer)

    DIVATimer();
};
