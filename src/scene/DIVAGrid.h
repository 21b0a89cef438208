#pragma once

#include "core/ScriptBinding.h"

class DIVAGrid : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGrid)

    DIVAGrid();
};
