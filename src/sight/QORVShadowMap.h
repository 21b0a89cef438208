#pragma once

#include "core/ScriptClassHolder.h"

class QORVShadowMap : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVShadowMap)

    QORVShadowMap();
};
