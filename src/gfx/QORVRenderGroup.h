#pragma once

#include "core/ScriptClassHolder.h"

class QORVRenderGroup : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVRenderGroup)

    QORVRenderGroup();
};
