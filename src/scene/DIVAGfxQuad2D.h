#pragma once

#include "core/ScriptBinding.h"

class DIVAGfxQuad2D : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGfxQuad2D)

    DIVAGfxQuad2D();
};
