#pragma once

#include "core/ScriptBinding.h"

class QORVRenderGroup : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVRenderGroup)

    QORVRenderGroup();
};
