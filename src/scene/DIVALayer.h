#pragma once

#include "core/ScriptBinding.h"

class DIVALayer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVALayer)

    DIVALayer();
};
