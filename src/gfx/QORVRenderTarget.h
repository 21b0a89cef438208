#pragma once

#include "core/ScriptBinding.h"

class QORVRenderTarget : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVRenderTarget)

    QORVRenderTarget();
};
