#pragma once

#include "core/ScriptClassHolder.h"

class DIVALayerBridge : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVALayerBridge)

    DIVALayerBridge();
};
