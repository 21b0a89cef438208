#pragma once

#include "core/ScriptBinding.h"

class DIVATransform : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATransform)

    DIVATransform();
};
