#pragma once

#include "core/ScriptBinding.h"

class DIVAGridPathGraph : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGridPathGraph)

    DIVAGridPathGraph();
};
