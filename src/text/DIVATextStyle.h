#pragma once

#include "core/ScriptClassHolder.h"

class DIVATextStyle : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATextStyle)

    DIVATextStyle();
};
