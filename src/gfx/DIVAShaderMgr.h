#pragma once

#include <cstdint>

#include "core/ScriptBinding.h"

class DIVAShader;

class DIVAShaderMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAShaderMgr)

    DIVAShaderMgr();

    // The built-in shader of an id; there are none yet.
    DIVAShader* GetShader(uint32_t id) { return nullptr; }
    // Creates and links the built-in shaders of a new GL context; there are none yet.
    void CompileAll() {}
};
