#pragma once

#include "core/ScriptBinding.h"

class DIVATimer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATimer)

    DIVATimer();
};
