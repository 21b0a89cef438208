/*
 * Declares DIVAFmodDesigner as a DIVA_SINGLETON_CLASS over DIVALuaObject, with only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class DIVAFmodDesigner : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAFmodDesigner)

    DIVAFmodDesigner();
};
