/*
 * Declares QORVAnimX as a DIVA_FACTORY_CLASS over DIVALuaObject, with only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class QORVAnimX : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVAnimX)

    QORVAnimX();
};
