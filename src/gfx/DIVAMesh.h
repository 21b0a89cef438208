#pragma once

#include "core/ScriptClassHolder.h"

class DIVAMesh : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAMesh)

    DIVAMesh();
};
