#pragma once

#include "core/ScriptClassHolder.h"

class DIVAImage : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAImage)

    DIVAImage();
};
