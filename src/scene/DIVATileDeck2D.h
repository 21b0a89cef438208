#pragma once

#include "core/ScriptClassHolder.h"

class DIVATileDeck2D : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATileDeck2D)

    DIVATileDeck2D();
};
