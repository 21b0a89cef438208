#pragma once

#include "core/ScriptBinding.h"

class DIVAShaderMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAShaderMgr)

    DIVAShaderMgr();

    // Creates and links the built-in shaders of a new GL context; there are none yet.
    void CompileAll() {}
};
