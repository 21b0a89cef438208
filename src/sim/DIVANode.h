#pragma once

#include "core/ScriptBinding.h"

class DIVANode : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVANode)

    DIVANode();
};
