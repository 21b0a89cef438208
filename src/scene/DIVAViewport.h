#pragma once

#include "core/ScriptClassHolder.h"

class DIVAViewport : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAViewport)

    DIVAViewport();
};
