#pragma once

#include "core/ScriptClassHolder.h"

class DIVATransform : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATransform)

    DIVATransform();
};
