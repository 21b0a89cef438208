#pragma once

#include "core/ScriptBinding.h"

class DIVATileDeck2D : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATileDeck2D)

    DIVATileDeck2D();
};
