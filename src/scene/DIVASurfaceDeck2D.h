#pragma once

#include "core/ScriptBinding.h"

class DIVASurfaceDeck2D : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVASurfaceDeck2D)

    DIVASurfaceDeck2D();
};
