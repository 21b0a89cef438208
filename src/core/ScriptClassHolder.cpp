/*
 * Publishes script classes into the main Lua state and supplies the C functions their class tables
 * carry. A factory class gets an interface table (common methods, then its own), a class table
 * with constants and extend/getInterfaceTable closures; a singleton class gets a pointer userdata
 * whose metatable is its class table. The extend closures copy a class, bind the given name, run
 * an optional init function and publish the copy as a global, and each publishing function
 * restores its starting stack top.
 */
#include "core/ScriptClassHolder.h"

#include "core/ScriptRuntime.h"

ScriptClassHolder::~ScriptClassHolder()
{
    // Resetting here erases both entries from the runtime's strong table while the holder goes
    // away; without a live runtime they are only forgotten.
    interfaceTable_.Reset();
    classTable_.Reset();
}

ScopedLuaStackView MainStackView()
{
    return Registry<ScriptRuntime>()->ScopedStackView();
}

void RecordCreationTrace(DIVALuaObject* object, lua_State* L)
{
    Registry<ScriptRuntime>()->RecordCreationTrace(object, L);
}

void ScriptClassHolder::BuildInterfaceTable(DIVALuaObject& prototype, LuaStackView& view)
{
    lua_State* L = view.State();
    int top = lua_gettop(L);
    lua_newtable(L);
    // The common methods go in first through a non-virtual call, then the class's own through the
    // virtual one, both into the new table on top.
    prototype.DIVALuaObject::RegisterScriptMethods(view);
    prototype.RegisterScriptMethods(view);
    // The strong reference keeps the table alive once settop drops it from the stack.
    interfaceTable_ = view.StrongRefToTop();
    lua_settop(L, top);
}

void ScriptClassHolder::PublishFactoryClass(DIVALuaObject& prototype, LuaStackView& view)
{
    lua_State* L = view.State();
    int top = lua_gettop(L);

    BuildInterfaceTable(prototype, view);

    lua_newtable(L);
    int classTable = lua_gettop(L);
    FillClassTable(view);
    prototype.PublishScriptConstants(view);
    lua_settop(L, classTable);

    lua_pushvalue(L, classTable);
    interfaceTable_.PushValue(view);
    // ExtendFactoryClass reads the class table as upvalue 1 and the interface table as upvalue 2.
    lua_pushcclosure(L, &ScriptClassHolder::ExtendFactoryClass, 2);
    lua_setfield(L, classTable, "extend");
    interfaceTable_.PushValue(view);
    lua_pushcclosure(L, &ScriptClassHolder::GetInterfaceTable, 1);
    lua_setfield(L, classTable, "getInterfaceTable");

    classTable_ = view.StrongRefToTop();
    lua_pushvalue(L, classTable);
    lua_setglobal(L, static_cast<RTTIBase&>(prototype).ClassName());
    lua_settop(L, top);
}

void ScriptClassHolder::PublishSingletonClass(DIVALuaObject* singleton, LuaStackView& view)
{
    lua_State* L = view.State();
    int top = lua_gettop(L);

    // The userdata is made even for a null singleton, so the class table and its extend closure
    // still exist.
    view.NewPointerUserdata(singleton);
    int userdata = lua_gettop(L);
    lua_newtable(L);
    int classTable = lua_gettop(L);
    FillClassTable(view);
    if (singleton)
        singleton->PublishScriptConstants(view);
    lua_settop(L, classTable);

    lua_pushvalue(L, userdata);
    lua_pushvalue(L, classTable);
    lua_pushcclosure(L, &ScriptClassHolder::ExtendSingletonClass, 2);
    lua_setfield(L, classTable, "extend");
    classTable_ = view.StrongRefToTop();

    lua_pushvalue(L, classTable);
    // The class table is its own __index and __newindex, so reading or writing a field on the
    // userdata reads or writes the class table.
    lua_setfield(L, classTable, "__index");
    lua_pushvalue(L, classTable);
    lua_setfield(L, classTable, "__newindex");
    lua_pushvalue(L, classTable);
    lua_setmetatable(L, userdata);

    // Only a real singleton becomes a global; it is also handed a fresh instance table with an
    // empty metatable.
    if (singleton) {
        lua_pushvalue(L, userdata);
        lua_setglobal(L, static_cast<RTTIBase*>(singleton)->ClassName());

        lua_newtable(L);
        lua_newtable(L);
        lua_setmetatable(L, -2);
        singleton->KeepSingletonInstanceTable(view, -1);
    }
    lua_settop(L, top);
}

int ScriptClassHolder::ExtendFactoryClass(lua_State* L)
{
    LuaStackView view(L);
    // Called as Class.extend(name, init): argument 1 is the new name, argument 2 an optional
    // function, and settop pins them so the indices below are fixed.
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    int classTable = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    int interfaceTable = lua_gettop(L);

    view.PushShallowCopy(classTable);
    int newClass = lua_gettop(L);
    lua_pushvalue(L, 1);
    lua_pushcclosure(L, &ScriptClassHolder::ReturnUpvalue, 1);
    lua_setfield(L, newClass, "getClassName");

    view.PushShallowCopy(interfaceTable);
    int newInterface = lua_gettop(L);
    lua_pushvalue(L, newClass);
    lua_pushcclosure(L, &ScriptClassHolder::ReturnUpvalue, 1);
    lua_setfield(L, newInterface, "getClass");
    lua_pushvalue(L, 1);
    lua_pushcclosure(L, &ScriptClassHolder::ReturnUpvalue, 1);
    lua_setfield(L, newInterface, "getClassName");

    lua_pushvalue(L, newInterface);
    lua_getfield(L, classTable, "new");
    lua_pushcclosure(L, &ScriptClassHolder::NewExtendedInstance, 2);
    lua_setfield(L, newClass, "new");

    lua_pushvalue(L, newClass);
    lua_pushvalue(L, newInterface);
    lua_pushcclosure(L, &ScriptClassHolder::ExtendFactoryClass, 2);
    lua_setfield(L, newClass, "extend");
    lua_pushvalue(L, newInterface);
    lua_pushcclosure(L, &ScriptClassHolder::GetInterfaceTable, 1);
    lua_setfield(L, newClass, "getInterfaceTable");

    if (lua_isfunction(L, 2)) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, newInterface);
        lua_pushvalue(L, newClass);
        lua_pushvalue(L, interfaceTable);
        lua_pushvalue(L, classTable);
        // init receives (new interface, new class, parent interface, parent class); its results
        // are dropped.
        view.CallWithTraceback(4, 0);
    }

    const char* name = view.ReadString(1, "");
    lua_pushvalue(L, newClass);
    lua_setglobal(L, name);
    return 0;
}

int ScriptClassHolder::NewExtendedInstance(lua_State* L)
{
    LuaStackView view(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    if (!lua_isfunction(L, -1))
        return 0;
    int top = lua_gettop(L) - 1;
    // Calls the parent's new with no arguments; a failed call, or one leaving nothing on the
    // stack, answers nil.
    if (view.CallWithTraceback(0, 1) != 0 || lua_gettop(L) == top) {
        lua_pushnil(L);
        return 1;
    }
    // For a userdata result, the metatable of its metatable gets the new interface both as __index
    // and as its own metatable; a result lacking that second metatable is returned untouched.
    if (lua_type(L, -1) == LUA_TUSERDATA && lua_getmetatable(L, -1)) {
        if (lua_getmetatable(L, -1)) {
            lua_pushvalue(L, lua_upvalueindex(1));
            lua_setmetatable(L, -2);
            lua_pushvalue(L, lua_upvalueindex(1));
            lua_setfield(L, -2, "__index");
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    return 1;
}

int ScriptClassHolder::ExtendSingletonClass(lua_State* L)
{
    LuaStackView view(L);
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(2));
    int classTable = lua_gettop(L);
    // The new userdata points at the same singleton as the parent's, or at null when upvalue 1 is
    // not a userdata.
    view.NewPointerUserdata(lua_type(L, lua_upvalueindex(1)) == LUA_TUSERDATA
                                ? LuaStackView(L).ReadUserdataPointer(lua_upvalueindex(1))
                                : nullptr);
    int newUserdata = lua_gettop(L);

    view.PushShallowCopy(classTable);
    int newClass = lua_gettop(L);
    lua_pushvalue(L, newClass);
    // The copy points __index and __newindex at itself, since any copied ones would still name the
    // parent's table.
    lua_setfield(L, newClass, "__index");
    lua_pushvalue(L, newClass);
    lua_setfield(L, newClass, "__newindex");
    lua_pushvalue(L, 1);
    lua_pushcclosure(L, &ScriptClassHolder::ReturnUpvalue, 1);
    lua_setfield(L, newClass, "getClassName");
    lua_pushvalue(L, newUserdata);
    lua_pushvalue(L, newClass);
    lua_pushcclosure(L, &ScriptClassHolder::ExtendSingletonClass, 2);
    lua_setfield(L, newClass, "extend");

    if (lua_isfunction(L, 2)) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, newClass);
        lua_pushvalue(L, classTable);
        view.CallWithTraceback(2, 0);
    }

    lua_pushvalue(L, newClass);
    lua_setmetatable(L, newUserdata);
    const char* name = view.ReadString(1, "");
    lua_pushvalue(L, newUserdata);
    lua_setglobal(L, name);
    return 0;
}

int ScriptClassHolder::GetInterfaceTable(lua_State* L)
{
    // Both of these return the one upvalue bound when their closure was made.
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

int ScriptClassHolder::ReturnUpvalue(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}
