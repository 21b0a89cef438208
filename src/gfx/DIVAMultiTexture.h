#pragma once

#include "core/ScriptBinding.h"

class DIVAMultiTexture : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAMultiTexture)

    DIVAMultiTexture();
};
