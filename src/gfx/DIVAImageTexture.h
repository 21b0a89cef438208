#pragma once

#include "core/ScriptBinding.h"

class DIVAImageTexture : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAImageTexture)

    DIVAImageTexture();
};
