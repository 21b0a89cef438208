#pragma once

#include "core/ScriptClassHolder.h"

class DIVAFmodDesigner : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAFmodDesigner)

    DIVAFmodDesigner();
};
