/*
 * Holds named uniform values in one list per type. Script setters store a value, or remove the
 * name's entry when any part is missing, and Clear empties every list. A value counts as missing
 * when it is not a number or equals the largest float or int32. A script driver can be kept, and
 * CallDriver calls it in protected mode with the set as its argument, only when a script runtime
 * exists.
 */
#include "gfx/QORVShaderUniforms.h"

#include "core/ScriptRuntime.h"

namespace {

// Values equal to these count as missing.
constexpr float kFloatSentinel = 3.4028235e38f;  // the largest float
constexpr int32_t kIntSentinel = 0x7FFFFFFF;

bool ReadFloatValue(LuaStackView& view, int index, float& out)
{
    if (lua_type(view.State(), index) != LUA_TNUMBER)
        return false;
    out = view.ReadFloat(index, 0.0f);
    // A number equal to the sentinel still lands in out, but the false return makes callers remove
    // the entry instead of storing it.
    return out != kFloatSentinel;
}

bool ReadIntValue(LuaStackView& view, int index, int32_t& out)
{
    if (lua_type(view.State(), index) != LUA_TNUMBER)
        return false;
    out = view.ReadInt32(index, 0);
    return out != kIntSentinel;
}

// The N floats from argument 3 on: set under the name of argument 2, or,
// when one is missing, the name's entry removed.
template <uint32_t N>
int SetFloats(lua_State* L, QORVShaderUniforms::List<QORVShaderUniforms::Floats<N>> QORVShaderUniforms::* list)
{
    LuaStackView view(L);
    QORVShaderUniforms* self = ScriptSelf<QORVShaderUniforms>(view, "US");
    if (!self)
        return 0;
    const char* name = view.ReadString(2, "");
    QORVShaderUniforms::Floats<N> value;
    for (uint32_t i = 0; i < N; ++i) {
        // Stops at the first missing component. For example, setUniformVector3 with x, y and nil
        // removes the name's vec3 entry, and the components already read are dropped.
        if (!ReadFloatValue(view, int(3 + i), value.v[i])) {
            (self->*list).Remove(name);
            return 0;
        }
    }
    (self->*list).Set(name, value);
    return 0;
}

int SetInt(lua_State* L, QORVShaderUniforms::List<int32_t> QORVShaderUniforms::* list)
{
    LuaStackView view(L);
    QORVShaderUniforms* self = ScriptSelf<QORVShaderUniforms>(view, "US");
    if (!self)
        return 0;
    const char* name = view.ReadString(2, "");
    int32_t value = 0;
    if (ReadIntValue(view, 3, value))
        (self->*list).Set(name, value);
    else
        (self->*list).Remove(name);
    return 0;
}

}  // namespace

QORVShaderUniforms::QORVShaderUniforms()
{
    DeclareTypeRecord<QORVShaderUniforms, DIVALuaObject>(this);
}

QORVShaderUniforms::~QORVShaderUniforms()
{
    // The kept driver reference is released along with the set.
    ReleaseKeptValue(driverId_);
}

void QORVShaderUniforms::Clear()
{
    samplers.Clear();
    mat4s.Clear();
    vec2s.Clear();
    vec3s.Clear();
    vec4s.Clear();
    floats.Clear();
    ints.Clear();
}

void QORVShaderUniforms::CallDriver()
{
    if (!HasDriver() || !RegistryHas<ScriptRuntime>())
        return;
    ScopedLuaStackView view = Registry<ScriptRuntime>()->ScopedStackView();
    if (!PushKeptValue(view, driverId_))
        return;
    // The driver is pushed before self, so it receives the set as its only argument.
    PushSelf(view);
    view.CallProtected(1);
}

// Script methods ------------------------------------------------------------------

int QORVShaderUniforms::clearUniforms(lua_State* L)
{
    LuaStackView view(L);
    if (QORVShaderUniforms* self = ScriptSelf<QORVShaderUniforms>(view, "U"))
        self->Clear();
    return 0;
}

// Samplers are ints kept in their own list, so a sampler and an int uniform can share a name
// without replacing each other.
int QORVShaderUniforms::setUniformSampler(lua_State* L) { return SetInt(L, &QORVShaderUniforms::samplers); }
int QORVShaderUniforms::setUniformInt(lua_State* L) { return SetInt(L, &QORVShaderUniforms::ints); }

int QORVShaderUniforms::setUniformFloat(lua_State* L)
{
    LuaStackView view(L);
    QORVShaderUniforms* self = ScriptSelf<QORVShaderUniforms>(view, "US");
    if (!self)
        return 0;
    const char* name = view.ReadString(2, "");
    float value = 0.0f;
    if (ReadFloatValue(view, 3, value))
        self->floats.Set(name, value);
    else
        self->floats.Remove(name);
    return 0;
}

int QORVShaderUniforms::setUniformVector2(lua_State* L) { return SetFloats<2>(L, &QORVShaderUniforms::vec2s); }
int QORVShaderUniforms::setUniformVector3(lua_State* L) { return SetFloats<3>(L, &QORVShaderUniforms::vec3s); }
int QORVShaderUniforms::setUniformVector4(lua_State* L) { return SetFloats<4>(L, &QORVShaderUniforms::vec4s); }

// Alpha defaults to 1; a missing red, green or blue removes the entry.
int QORVShaderUniforms::setUniformColor(lua_State* L)
{
    // Raising the top to 6 fills absent slots with nil. A call with only r, g and b then gets
    // alpha 1, while an absent red still reads as missing and removes the entry.
    if (lua_gettop(L) < 6)
        lua_settop(L, 6);
    if (lua_isnil(L, 6)) {
        lua_pushnumber(L, 1.0);
        lua_replace(L, 6);
    }
    return SetFloats<4>(L, &QORVShaderUniforms::vec4s);
}

// Arguments 3 to 18 list the stored matrix column by column: stored row r,
// column c is argument 3 + 4c + r.
int QORVShaderUniforms::setUniformMat4x4(lua_State* L)
{
    LuaStackView view(L);
    QORVShaderUniforms* self = ScriptSelf<QORVShaderUniforms>(view, "US");
    if (!self)
        return 0;
    const char* name = view.ReadString(2, "");
    Matrix4x4 matrix;
    for (int k = 0; k < 16; ++k) {
        float value = 0.0f;
        if (!ReadFloatValue(view, 3 + k, value)) {
            self->mat4s.Remove(name);
            return 0;
        }
        // For example, k = 1 is argument 4, stored row 1 column 0, at m[4], and k = 4 is argument
        // 7, row 0 column 1, at m[1]. So m holds the stored matrix row by row.
        matrix.m[(k % 4) * 4 + k / 4] = value;
    }
    self->mat4s.Set(name, matrix);
    return 0;
}

int QORVShaderUniforms::setUniformDriver(lua_State* L)
{
    LuaStackView view(L);
    if (QORVShaderUniforms* self = ScriptSelf<QORVShaderUniforms>(view, "U"))
        self->KeepValue(view, 2, self->driverId_);
    return 0;
}

void QORVShaderUniforms::RegisterScriptMethods(LuaStackView& view)
{
    DIVALuaObject::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"clearUniforms", &QORVShaderUniforms::clearUniforms},
        {"setUniformSampler", &QORVShaderUniforms::setUniformSampler},
        {"setUniformInt", &QORVShaderUniforms::setUniformInt},
        {"setUniformFloat", &QORVShaderUniforms::setUniformFloat},
        {"setUniformVector2", &QORVShaderUniforms::setUniformVector2},
        {"setUniformVector3", &QORVShaderUniforms::setUniformVector3},
        {"setUniformVector4", &QORVShaderUniforms::setUniformVector4},
        {"setUniformColor", &QORVShaderUniforms::setUniformColor},
        {"setUniformMat4x4", &QORVShaderUniforms::setUniformMat4x4},
        {"setUniformDriver", &QORVShaderUniforms::setUniformDriver},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
