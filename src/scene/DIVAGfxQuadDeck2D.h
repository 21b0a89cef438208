#pragma once

#include "core/ScriptBinding.h"

class DIVAGfxQuadDeck2D : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGfxQuadDeck2D)

    DIVAGfxQuadDeck2D();
};
