/*
 * Declares a class derived virtually from DIVALuaObject whose only own member is its constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class QORVSightMap : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVSightMap)

    QORVSightMap();
};
