#pragma once
// The registration object of one script-visible class. Publishing a factory
// class makes its class table (with "new") a Lua global and builds the
// interface table its instances share; publishing a singleton class makes the
// global a userdata standing for the singleton, whose metatable is the class
// table.

#include <lua.hpp>

#include "core/CountedObject.h"
#include "core/DIVALuaObject.h"
#include "core/GlobalsRegistry.h"
#include "core/ScriptRef.h"

class ScriptClassHolder : public CountedObject {
public:
    ScriptClassHolder() = default;
    ~ScriptClassHolder() override;

    // Registers the holder's own class functions into the table on top; the
    // interface table is built by then.
    virtual void FillClassTable(LuaStackView& view) = 0;
    virtual DIVALuaObject* GetSingleton() { return nullptr; }
    virtual void Publish() = 0;

    // The table of the common and the class's own methods that instances
    // share; publishing a factory class builds it, an unpublished class may.
    void BuildInterfaceTable(DIVALuaObject& prototype, LuaStackView& view);
    void PublishFactoryClass(DIVALuaObject& prototype, LuaStackView& view);
    void PublishSingletonClass(DIVALuaObject* singleton, LuaStackView& view);

    bool PushClassTable(LuaStackView& view) { return classTable_.PushValue(view); }
    bool PushInterfaceTable(LuaStackView& view) { return interfaceTable_.PushValue(view); }
    bool IsPublished() const { return classTable_.IsSet(); }
    bool HasInterfaceTable() const { return interfaceTable_.IsSet(); }

    static int ExtendFactoryClass(lua_State* L);
    static int ExtendSingletonClass(lua_State* L);
    static int NewExtendedInstance(lua_State* L);
    static int GetInterfaceTable(lua_State* L);
    static int ReturnUpvalue(lua_State* L);

private:
    ScriptRef classTable_;
    ScriptRef interfaceTable_;
};

template <class T>
class FactoryClassHolder final : public ScriptClassHolder {
public:
    void FillClassTable(LuaStackView& view) override
    {
        static const luaL_Reg functions[] = {
            {"getClassName", &FactoryClassHolder::getClassName},
            {nullptr, nullptr},
        };
        lua_State* L = view.State();
        luaL_register(L, nullptr, functions);
        DIVALuaObject::PushBindingValues(view, this);
        lua_pushcclosure(L, &FactoryClassHolder::New, DIVALuaObject::kBindingValueCount);
        lua_setfield(L, -2, "new");
    }

    void Publish() override;

    // A temporary instance answers the name, as publication's prototype does.
    static int getClassName(lua_State* L)
    {
        T temporary;
        lua_pushstring(L, temporary.ClassName());
        return 1;
    }

    static int New(lua_State* L);
};

template <class T>
class SingletonClassHolder final : public ScriptClassHolder {
public:
    void FillClassTable(LuaStackView& view) override
    {
        static const luaL_Reg functions[] = {
            {"getClassName", &SingletonClassHolder::getClassName},
            {nullptr, nullptr},
        };
        luaL_register(view.State(), nullptr, functions);
    }

    DIVALuaObject* GetSingleton() override
    {
        return GlobalsRegistry::GetOrCreate<T>(GlobalsRegistry::Current());
    }

    void Publish() override;

    static int getClassName(lua_State* L)
    {
        T* singleton = Registry<T>();
        const char* name = singleton ? static_cast<CountedObject*>(singleton)->ClassName() : nullptr;
        if (name)
            lua_pushstring(L, name);
        else
            lua_pushnil(L);
        return 1;
    }
};

// Records the creation traceback of an object made by a factory's "new",
// from the state that called it.
void RecordCreationTrace(DIVALuaObject* object, lua_State* L);
// The main Lua state of the current context's runtime.
ScopedLuaStackView MainStackView();

template <class T>
void FactoryClassHolder<T>::Publish()
{
    ScopedLuaStackView view = MainStackView();
    T prototype;
    PublishFactoryClass(prototype, view);
}

template <class T>
int FactoryClassHolder<T>::New(lua_State* L)
{
    T* object = new T();
    LuaStackView view(L);
    object->AttachUserdataFromUpvalues(view);
    RecordCreationTrace(object, L);
    return 1;
}

template <class T>
void SingletonClassHolder<T>::Publish()
{
    ScopedLuaStackView view = MainStackView();
    PublishSingletonClass(GetSingleton(), view);
}

// Declares what every script-visible class has: its Lua type name, its name
// as answered by ClassName, and its holder in the current registry.
#define DIVA_FACTORY_CLASS(T)                                                         \
public:                                                                               \
    static constexpr const char* kTypeName = #T;                                      \
    const char* ClassName() const override { return kTypeName; }                      \
    ScriptClassHolder* GetScriptClassHolder() override                                \
    {                                                                                 \
        return RegistryGetOrCreate<FactoryClassHolder<T>>();                          \
    }

#define DIVA_SINGLETON_CLASS(T)                                                       \
public:                                                                               \
    static constexpr const char* kTypeName = #T;                                      \
    const char* ClassName() const override { return kTypeName; }                      \
    ScriptClassHolder* GetScriptClassHolder() override                                \
    {                                                                                 \
        return RegistryGetOrCreate<SingletonClassHolder<T>>();                        \
    }
