#pragma once

#include "core/ScriptClassHolder.h"

class DIVAEaseDriver : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAEaseDriver)

    DIVAEaseDriver();
};
