#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVTexture : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVTexture)

    QORVTexture();
};
