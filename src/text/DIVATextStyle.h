/*
 * Declares a script class on DIVALuaObject through DIVA_FACTORY_CLASS, with a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class DIVATextStyle : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATextStyle)

    DIVATextStyle();
};
