#pragma once

#include "core/ScriptClassHolder.h"

class QORVBitMatrix : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVBitMatrix)

    QORVBitMatrix();
};
