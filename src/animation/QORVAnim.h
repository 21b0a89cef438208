/*
 * Declares QORVAnim as a DIVA_FACTORY_CLASS over DIVALuaObject, with only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class QORVAnim : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVAnim)

    QORVAnim();
};
