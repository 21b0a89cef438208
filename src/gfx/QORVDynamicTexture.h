#pragma once

#include "core/ScriptClassHolder.h"

class QORVDynamicTexture : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVDynamicTexture)

    QORVDynamicTexture();
};
