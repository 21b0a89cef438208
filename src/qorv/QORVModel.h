#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVModel : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVModel)

    QORVModel();
};
