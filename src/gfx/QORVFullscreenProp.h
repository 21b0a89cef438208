#pragma once

#include "core/ScriptBinding.h"

class QORVFullscreenProp : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVFullscreenProp)

    QORVFullscreenProp();
};
