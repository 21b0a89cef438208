#pragma once

#include "core/ScriptBinding.h"

class DIVABoundsDeck : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVABoundsDeck)

    DIVABoundsDeck();
};
