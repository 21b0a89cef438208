#pragma once

#include "core/ScriptBinding.h"

class DIVATexture : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATexture)

    DIVATexture();
};
