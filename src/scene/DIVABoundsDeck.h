#pragma once

#include "core/ScriptClassHolder.h"

class DIVABoundsDeck : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVABoundsDeck)

    DIVABoundsDeck();
};
