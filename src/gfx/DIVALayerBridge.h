#pragma once

#include "core/ScriptBinding.h"

class DIVALayerBridge : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVALayerBridge)

    DIVALayerBridge();
};
