/*
 * Builds the built-in shaders from their declarations on demand, compiles them all in one pass,
 * and publishes their ids to scripts. GetShader creates a shader on its first request and caches
 * it in shaders_, filling its program's sources, vertex layout and uniform declarations.
 * CompileAll then makes each shader current through ApplyAsState, and getShader lets a script
 * fetch a shader by id.
 */
#include "gfx/DIVAShaderMgr.h"

#include <cstdio>

#include "gfx/DIVAShader.h"
#include "util/Log.h"

DIVAShaderMgr::DIVAShaderMgr()
{
    DeclareTypeRecord<DIVAShaderMgr, DIVALuaObject>(this);
}

DIVAShaderMgr::~DIVAShaderMgr() = default;

namespace {

// Maps a declared uniform to the matching ShaderProgram declaration. Creation declares it by name
// and kind only, Int takes intValue, and the float cases take the first one to four entries of
// value.
void Declare(ShaderProgram& program, const BuiltinUniform& uniform)
{
    const float* v = uniform.value;
    switch (uniform.init) {
    case UniformInit::Creation:
        program.DeclareUniform(uniform.name, uniform.kind);
        break;
    case UniformInit::Int:
        program.DeclareUniformInt(uniform.name, uniform.kind, uniform.intValue);
        break;
    case UniformInit::Float:
        program.DeclareUniformFloat(uniform.name, v[0]);
        break;
    case UniformInit::Vec2:
        program.DeclareUniformVec2(uniform.name, {v[0], v[1]});
        break;
    case UniformInit::Vec3:
        program.DeclareUniformVec3(uniform.name, {v[0], v[1], v[2]});
        break;
    case UniformInit::Vec4:
        program.DeclareUniformVec4(uniform.name, uniform.kind, {v[0], v[1], v[2], v[3]});
        break;
    }
}

}  // namespace

DIVAShader* DIVAShaderMgr::GetShader(uint32_t id)
{
    // Ids at or past BUILTIN_SHADER_COUNT would index past shaders_, so they are refused before
    // any lookup.
    if (id >= BUILTIN_SHADER_COUNT)
        return nullptr;
    // A cached shader is returned as it is; only the first request builds one.
    if (DIVAShader* shader = shaders_[id].Get())
        return shader;
    BuiltinShaderId builtin = BuiltinShaderId(id);
    const BuiltinShaderDecl& decl = BuiltinShader(builtin);
    auto* shader = new DIVAShader();
    // The StrongRef takes the shader before its program is filled, so it owns the shader from here
    // on.
    shaders_[id].Reset(shader);
    ShaderProgram& program = shader->program;
    program.SetSources(BuiltinVertexText(builtin), BuiltinFragmentText(builtin));
    // Attributes are added before uniforms, and Declare runs once for each entry of decl.uniforms,
    // in declaration order.
    program.AddLayoutAttributes(decl.layout);
    for (const BuiltinUniform& uniform : decl.uniforms)
        Declare(program, uniform);
    return shader;
}

void DIVAShaderMgr::CompileAll()
{
    for (uint32_t id = 0; id < BUILTIN_SHADER_COUNT; ++id) {
        const char* name = BuiltinShader(BuiltinShaderId(id)).name;
        ConsolePrint("Compiling \"%s\"\n", name);
        // GetShader cannot return null here because id is below BUILTIN_SHADER_COUNT. A false
        // answer from ApplyAsState, meaning no GL program, falls through to the log.
        if (GetShader(id)->ApplyAsState())
            continue;
        char text[256];
        // snprintf truncates to 255 characters plus the terminator, so a long name shortens the
        // message instead of overrunning text.
        std::snprintf(text, sizeof text, "Failed to load shader \"%s\", enum = %d", name, int(id));
        LogById(nullptr, DIVAShader_ShaderInfoLog_S, text);
    }
}

// Class functions ------------------------------------------------------------------

int DIVAShaderMgr::getShader(lua_State* L)
{
    LuaStackView view(L);
    // A negative reading, with -1 as the default, returns no value, and so does an id past the
    // built-ins.
    int32_t id = view.ReadInt32(1, -1);
    DIVAShader* shader = id >= 0 ? Registry<DIVAShaderMgr>()->GetShader(uint32_t(id)) : nullptr;
    if (!shader)
        return 0;
    view.PushObject(shader);
    return 1;
}

void DIVAShaderMgr::PublishScriptConstants(LuaStackView& view)
{
    for (uint32_t id = 0; id < BUILTIN_SHADER_COUNT; ++id)
        if (const char* constant = BuiltinShader(BuiltinShaderId(id)).luaConstant)
            PublishConstants(view, {{constant, double(id)}});
    static const luaL_Reg functions[] = {
        {"getShader", &DIVAShaderMgr::getShader},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, functions);
}
