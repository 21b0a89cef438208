#pragma once

#include "core/ScriptClassHolder.h"

class DIVAGfxQuad2D : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGfxQuad2D)

    DIVAGfxQuad2D();
};
