#pragma once

#include "core/ScriptBinding.h"

class DIVAStretchPatch2D : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAStretchPatch2D)

    DIVAStretchPatch2D();
};
