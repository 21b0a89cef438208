#pragma once

#include "core/ScriptClassHolder.h"

class QORVFullscreenProp : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVFullscreenProp)

    QORVFullscreenProp();
};
