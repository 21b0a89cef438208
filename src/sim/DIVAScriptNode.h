#pragma once

#include "core/ScriptClassHolder.h"

class DIVAScriptNode : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAScriptNode)

    DIVAScriptNode();
};
