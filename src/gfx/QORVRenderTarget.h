#pragma once

#include "core/ScriptClassHolder.h"

class QORVRenderTarget : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVRenderTarget)

    QORVRenderTarget();
};
