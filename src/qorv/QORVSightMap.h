#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVSightMap : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVSightMap)

    QORVSightMap();
};
