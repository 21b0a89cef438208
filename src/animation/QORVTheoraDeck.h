#pragma once

#include "core/ScriptClassHolder.h"

class QORVTheoraDeck : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVTheoraDeck)

    QORVTheoraDeck();
};
