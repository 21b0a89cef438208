#pragma once

#include "core/ScriptClassHolder.h"

class QORVMesh : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVMesh)

    QORVMesh();
};
