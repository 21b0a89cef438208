#pragma once

#include "core/ScriptClassHolder.h"

class DIVAFrameBuffer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAFrameBuffer)

    DIVAFrameBuffer();
};
