#pragma once

#include "core/ScriptClassHolder.h"

class DIVAGrid : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGrid)

    DIVAGrid();
};
