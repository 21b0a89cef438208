#pragma once

#include "core/ScriptBinding.h"

class QORVDynamicTexture : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVDynamicTexture)

    QORVDynamicTexture();
};
