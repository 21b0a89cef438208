#pragma once

#include "core/ScriptBinding.h"

class DIVAViewport : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAViewport)

    DIVAViewport();
};
