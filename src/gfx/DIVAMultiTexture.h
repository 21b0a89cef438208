#pragma once

#include "core/ScriptClassHolder.h"

class DIVAMultiTexture : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAMultiTexture)

    DIVAMultiTexture();
};
