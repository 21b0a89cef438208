#pragma once

#include "core/ScriptBinding.h"

class DIVAGridDeck2D : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGridDeck2D)

    DIVAGridDeck2D();
};
