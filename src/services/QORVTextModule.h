#pragma once

#include "core/ScriptClassHolder.h"

class QORVTextModule : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVTextModule)

    QORVTextModule();
};
