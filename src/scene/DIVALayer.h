#pragma once

#include "core/ScriptClassHolder.h"

class DIVALayer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVALayer)

    DIVALayer();
};
