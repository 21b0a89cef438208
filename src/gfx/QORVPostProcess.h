#pragma once

#include "core/ScriptBinding.h"

class QORVPostProcess : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVPostProcess)

    QORVPostProcess();
};
