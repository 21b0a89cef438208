#pragma once

#include "core/ScriptBinding.h"

class DIVAGfxQuadListDeck2D : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGfxQuadListDeck2D)

    DIVAGfxQuadListDeck2D();
};
