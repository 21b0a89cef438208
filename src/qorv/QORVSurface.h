#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVSurface : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVSurface)

    QORVSurface();
};
