#pragma once

#include "core/ScriptClassHolder.h"

class DIVATexture : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATexture)

    DIVATexture();
};
