/*
 * Declares DIVADataBufferStream on a virtual DIVALuaObject base, with just a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVADataBufferStream : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVADataBufferStream)

    DIVADataBufferStream();
};
