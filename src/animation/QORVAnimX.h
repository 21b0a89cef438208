#pragma once

#include "core/ScriptClassHolder.h"

class QORVAnimX : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVAnimX)

    QORVAnimX();
};
