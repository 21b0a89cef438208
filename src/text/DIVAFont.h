#pragma once

#include "core/ScriptClassHolder.h"

class DIVAFont : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAFont)

    DIVAFont();
};
