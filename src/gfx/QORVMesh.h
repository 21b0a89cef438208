#pragma once

#include "core/ScriptBinding.h"

class QORVMesh : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVMesh)

    QORVMesh();
};
