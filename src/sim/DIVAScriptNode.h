#pragma once

#include "core/ScriptBinding.h"

class DIVAScriptNode : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAScriptNode)

    DIVAScriptNode();
};
