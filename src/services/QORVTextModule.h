/*
 * Script object class declared via DIVA_FACTORY_CLASS; it holds only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class QORVTextModule : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVTextModule)

    QORVTextModule();
};
