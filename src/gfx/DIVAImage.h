#pragma once

#include "core/ScriptBinding.h"

class DIVAImage : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAImage)

    DIVAImage();
};
