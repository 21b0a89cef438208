#pragma once
// Named uniform values of a prop or a post-process pass, applied by name to
// whatever program the owner draws with (ShaderProgram::ApplyUniformSet). A
// set may keep a driver: a script function called with the set right before
// each application.
//
// Seven lists, one per value type; a name occurs at most once in a list and
// entries keep the order in which their names were first set. Names match
// byte for byte.

#include <cstdint>
#include <string>
#include <vector>

#include "core/ScriptBinding.h"
#include "util/Matrix4x4.h"

class QORVShaderUniforms : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVShaderUniforms)

    template <class T>
    struct Entry {
        std::string name;
        T value;
    };

    template <uint32_t N>
    struct Floats {
        float v[N];
    };

    // Find-or-append of one list, and removal by name.
    template <class T>
    class List {
    public:
        void Set(const char* name, const T& value)
        {
            for (Entry<T>& entry : entries_) {
                if (entry.name == name) {
                    entry.value = value;
                    return;
                }
            }
            entries_.push_back({name, value});
        }
        void Remove(const char* name)
        {
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->name == name) {
                    entries_.erase(it);
                    return;
                }
            }
        }
        const T* Find(const char* name) const
        {
            for (const Entry<T>& entry : entries_) {
                if (entry.name == name)
                    return &entry.value;
            }
            return nullptr;
        }
        const std::vector<Entry<T>>& Entries() const { return entries_; }
        void Clear() { entries_.clear(); }

    private:
        std::vector<Entry<T>> entries_;
    };

    QORVShaderUniforms();
    ~QORVShaderUniforms() override;

    // Empties the seven lists; the driver stays.
    void Clear();
    // Calls the driver, when there is one, with the set; an error it raises
    // is reported and the call ends.
    void CallDriver();
    bool HasDriver() const { return driverId_ > 0; }

    List<int32_t> samplers;  // texture unit + 1
    List<Matrix4x4> mat4s;   // rows of a row-vector matrix
    List<Floats<2>> vec2s;
    List<Floats<3>> vec3s;
    List<Floats<4>> vec4s;
    List<float> floats;
    List<int32_t> ints;

    void RegisterScriptMethods(LuaStackView& view) override;

    static int clearUniforms(lua_State* L);
    static int setUniformSampler(lua_State* L);
    static int setUniformInt(lua_State* L);
    static int setUniformFloat(lua_State* L);
    static int setUniformVector2(lua_State* L);
    static int setUniformVector3(lua_State* L);
    static int setUniformVector4(lua_State* L);
    static int setUniformColor(lua_State* L);
    static int setUniformMat4x4(lua_State* L);
    static int setUniformDriver(lua_State* L);

private:
    int32_t driverId_ = kNoValue;
};
