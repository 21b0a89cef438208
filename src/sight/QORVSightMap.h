#pragma once

#include "core/ScriptClassHolder.h"

class QORVSightMap : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVSightMap)

    QORVSightMap();
};
