#pragma once

#include "core/ScriptClassHolder.h"

class DIVAGridPathGraph : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGridPathGraph)

    DIVAGridPathGraph();
};
