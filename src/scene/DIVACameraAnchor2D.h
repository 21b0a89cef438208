#pragma once

#include "core/ScriptBinding.h"

class DIVACameraAnchor2D : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVACameraAnchor2D)

    DIVACameraAnchor2D();
};
