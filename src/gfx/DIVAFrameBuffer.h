#pragma once

#include "core/ScriptBinding.h"

class DIVAFrameBuffer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAFrameBuffer)

    DIVAFrameBuffer();
};
