#pragma once

#include "core/ScriptClassHolder.h"

class QORVAnim : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVAnim)

    QORVAnim();
};
