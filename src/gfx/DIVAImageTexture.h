#pragma once

#include "core/ScriptClassHolder.h"

class DIVAImageTexture : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAImageTexture)

    DIVAImageTexture();
};
