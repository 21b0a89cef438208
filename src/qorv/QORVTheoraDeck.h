#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVTheoraDeck : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVTheoraDeck)

    QORVTheoraDeck();
};
