/*
 * Declares QORVTheoraDeck as a DIVA_FACTORY_CLASS over DIVALuaObject, with only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class QORVTheoraDeck : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVTheoraDeck)

    QORVTheoraDeck();
};
