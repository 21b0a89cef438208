/*
 * Declares DIVADataBuffer on a virtual DIVALuaObject base, with just a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVADataBuffer : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVADataBuffer)

    DIVADataBuffer();
};
