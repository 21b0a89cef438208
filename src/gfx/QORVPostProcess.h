#pragma once

#include "core/ScriptClassHolder.h"

class QORVPostProcess : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVPostProcess)

    QORVPostProcess();
};
