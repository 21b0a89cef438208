#pragma once

#include "core/ScriptBinding.h"

class DIVAMesh : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAMesh)

    DIVAMesh();
};
