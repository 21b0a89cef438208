/*
 * Connects a shader to the graphics device and to the ShaderProgram it wraps. Each GPU resource
 * hook forwards to one program call: link, release, forget or use. The uniform setters route
 * device values to uniform kinds of that program. The script methods only check their arguments.
 */
#include "gfx/DIVAShader.h"

#include "gfx/DIVAGfxDevice.h"
#include "gfx/gles/GlEntryPoints.h"
#include "util/Matrix4x4.h"

DIVAShader::DIVAShader()
{
    DeclareTypeRecord<DIVAShader, GpuResource, DIVANode>(this);
}

DIVAShader::~DIVAShader()
{
    // ReleaseAll is the GPU resource's release path; running it here gives back the GL program
    // while the program member still exists.
    ReleaseAll();
}

bool DIVAShader::ApplyAsState()
{
    // Without a device there is nothing to make current, so the shader reports no program.
    if (!RegistryHas<DIVAGfxDevice>())
        return false;
    Registry<DIVAGfxDevice>()->UseShader(this);
    // The answer is read after UseShader, so it reflects whatever program that call left behind.
    return HasGpuObject();
}

void DIVAShader::BindGpuObject()
{
    // A zero name, as left after release or forget, makes GL use no program.
    gl.UseProgram(program.program);
}

void DIVAShader::CreateGpuObject()
{
    program.Link();
}

void DIVAShader::DeleteGpuObject()
{
    program.Release();
}

void DIVAShader::ForgetGpuObject()
{
    program.Forget();
}

void DIVAShader::SetUVMatrixUniform(const Matrix4x4& matrix, uint32_t unit)
{
    // Units 1 to 3 select the matrix that many kinds after SEMANTIC_UV_MATRIX_0, and any other
    // unit falls back to offset 0. For example, unit 2 gives SEMANTIC_UV_MATRIX_0 + 2, while unit
    // 7 gives SEMANTIC_UV_MATRIX_0.
    uint32_t semantic = SEMANTIC_UV_MATRIX_0 + (unit >= 1 && unit <= 3 ? unit : 0);
    // The matrix goes out as its raw element array, tagged as a 4x4 uniform.
    program.SetUniformByKind(UniformKind(semantic, UNIFORM_MAT4), matrix.m);
}

void DIVAShader::SetFocusUniform(const float (&focus)[4])
{
    program.SetUniformByKind(UNIFORM_KIND_FOCUS, focus);
}

void DIVAShader::SetShadowTransformUniform(const float (&transform)[4])
{
    program.SetUniformByKind(UNIFORM_KIND_SHADOW_TRANSFORM, transform);
}

// Script methods ------------------------------------------------------------------

namespace {

// Only ScriptSelf's signature check runs, and no values are returned whatever its outcome.
int CheckOnly(lua_State* L, const char* signature)
{
    LuaStackView view(L);
    ScriptSelf<DIVAShader>(view, signature);
    return 0;
}

}  // namespace

// Each of these methods differs only in the signature string it checks.
int DIVAShader::clearUniform(lua_State* L)
{
    return CheckOnly(L, "UN");
}

int DIVAShader::declareUniform(lua_State* L)
{
    return CheckOnly(L, "UNS");
}

int DIVAShader::declareUniformFloat(lua_State* L)
{
    return CheckOnly(L, "UNSN");
}

int DIVAShader::declareUniformInt(lua_State* L)
{
    return CheckOnly(L, "UNSN");
}

int DIVAShader::declareUniformSampler(lua_State* L)
{
    return CheckOnly(L, "UNSN");
}

int DIVAShader::load(lua_State* L)
{
    return CheckOnly(L, "USS");
}

int DIVAShader::reserveUniforms(lua_State* L)
{
    return CheckOnly(L, "U");
}

int DIVAShader::setVertexAttribute(lua_State* L)
{
    return CheckOnly(L, "UNS");
}

void DIVAShader::RegisterScriptMethods(LuaStackView& view)
{
    // Both bases register into the same table, node first and then GPU resource, and these methods
    // are added last; a later name replaces an earlier one.
    DIVANode::RegisterScriptMethods(view);
    GpuResource::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"clearUniform", &DIVAShader::clearUniform},
        {"declareUniform", &DIVAShader::declareUniform},
        {"declareUniformFloat", &DIVAShader::declareUniformFloat},
        {"declareUniformInt", &DIVAShader::declareUniformInt},
        {"declareUniformSampler", &DIVAShader::declareUniformSampler},
        {"load", &DIVAShader::load},
        {"reserveUniforms", &DIVAShader::reserveUniforms},
        {"setVertexAttribute", &DIVAShader::setVertexAttribute},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
