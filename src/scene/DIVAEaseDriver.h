#pragma once

#include "core/ScriptBinding.h"

class DIVAEaseDriver : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAEaseDriver)

    DIVAEaseDriver();
};
