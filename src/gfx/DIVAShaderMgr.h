#pragma once
// Owns the built-in programs (BuiltinShaders.h). The shader of an id is made
// and declared on its first request and kept for the context's life; its GL
// objects follow the shader's own life cycle. A new GL context compiles all
// of them in id order, so that no compile happens during play.

#include <cstdint>

#include "core/CountedObject.h"
#include "core/ScriptBinding.h"
#include "gfx/BuiltinShaders.h"

class DIVAShader;

class DIVAShaderMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAShaderMgr)

    DIVAShaderMgr();
    ~DIVAShaderMgr() override;

    // The built-in shader of an id below BUILTIN_SHADER_COUNT, made on first
    // request without a GL call; null for any other id.
    DIVAShader* GetShader(uint32_t id);
    // Makes each built-in the device's current shader once, which compiles and
    // links it, and logs every one left without a GL program.
    void CompileAll();

    void PublishScriptConstants(LuaStackView& view) override;

    static int getShader(lua_State* L);

private:
    StrongRef<DIVAShader> shaders_[BUILTIN_SHADER_COUNT];
};
