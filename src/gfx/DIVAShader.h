#pragma once
// A GLSL program as scripts and drawing code hold it: a GPU resource whose GL
// objects are those of its ShaderProgram, and a node without attributes of
// its own. The shader manager fills the program; the graphics device binds
// the shader and feeds its uniforms while it is current.
//
// A program that fails to compile or link leaves the shader Failed: it is
// not linked again, not after a new context either, and logs its logs once.

#include "gfx/GpuResource.h"
#include "gfx/ShaderProgram.h"
#include "sim/DIVANode.h"

struct Matrix4x4;

class DIVAShader : public GpuResource, public virtual DIVANode {
    DIVA_FACTORY_CLASS(DIVAShader)

    DIVAShader();
    ~DIVAShader() override;

    // Makes this the device's current shader; answers whether it has a program.
    bool ApplyAsState() override;
    bool CanRecreate() override { return true; }
    void BindGpuObject() override;
    void FreeCpuCopy() override {}
    void CreateGpuObject() override;
    void DeleteGpuObject() override;
    void ForgetGpuObject() override;
    void ReloadSource() override {}
    bool HasGpuObject() override { return program.program != 0; }

    // Hand-offs of the device while this shader is current. Units other than
    // 1 to 3 set unit 0's matrix.
    void SetUVMatrixUniform(const Matrix4x4& matrix, uint32_t unit);
    void SetFocusUniform(const float (&focus)[4]);
    void SetShadowTransformUniform(const float (&transform)[4]);

    void RegisterScriptMethods(LuaStackView& view) override;

    // Programs come only from the shader manager: these check their
    // signatures and change nothing.
    static int clearUniform(lua_State* L);
    static int declareUniform(lua_State* L);
    static int declareUniformFloat(lua_State* L);
    static int declareUniformInt(lua_State* L);
    static int declareUniformSampler(lua_State* L);
    static int load(lua_State* L);
    static int reserveUniforms(lua_State* L);
    static int setVertexAttribute(lua_State* L);

    ShaderProgram program;
};
