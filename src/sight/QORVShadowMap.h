/*
 * Declares a class derived virtually from DIVALuaObject whose only own member is its constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class QORVShadowMap : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVShadowMap)

    QORVShadowMap();
};
