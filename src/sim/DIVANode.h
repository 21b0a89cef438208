#pragma once

#include "core/ScriptClassHolder.h"

class DIVANode : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVANode)

    DIVANode();
};
