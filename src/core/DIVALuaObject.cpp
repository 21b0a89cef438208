#include "core/DIVALuaObject.h"

#include <cstdio>
#include <cstring>

#include "core/ScriptBinding.h"
#include "core/ScriptRuntime.h"

DIVALuaObject::DIVALuaObject()
{
    DeclareTypeRecord<DIVALuaObject, RTTIBase>(this);
    if (RegistryHas<ScriptRuntime>())
        Registry<ScriptRuntime>()->OnObjectConstructed(this);
}

DIVALuaObject::~DIVALuaObject()
{
    if (RegistryHas<ScriptRuntime>()) {
        DetachUserdata();
        Registry<ScriptRuntime>()->OnObjectDestroyed(this);
    }
    userdata_.Reset();
    instanceTable_.Reset();
}

DIVALuaObject* DIVALuaObject::FromUserdata(lua_State* L, int index)
{
    return LuaStackView(L).ReadUserdataPointer(index);
}

void DIVALuaObject::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"getClass", &DIVALuaObject::getClass},
        {"setInterface", &DIVALuaObject::setInterface},
        {nullptr, nullptr},
    };
    lua_State* L = view.State();
    luaL_register(L, nullptr, methods);
    // The class's name as a Lua string, made once: objects of the class
    // answer it without interning their name again.
    const char* name = static_cast<RTTIBase*>(this)->ClassName();
    view.PushCString(name);
    lua_pushlightuserdata(L, const_cast<char*>(name));
    lua_pushcclosure(L, &DIVALuaObject::getClassName, 2);
    lua_setfield(L, -2, "getClassName");
}

void DIVALuaObject::Released(uint32_t strongCount)
{
    if (strongCount != 0)
        return;
    if (userdata_.IsSet())
        userdata_.ToWeak();  // Lua decides when the object dies
    else
        delete this;
}

void DIVALuaObject::PushBindingValues(LuaStackView& view, ScriptClassHolder* holder)
{
    lua_State* L = view.State();
    for (const char* name : {"__index", "__newindex", "__gc", "__tostring"})
        lua_pushstring(L, name);
    if (ScriptRuntime* runtime = ScriptRuntime::Live()) {
        runtime->PushObjectFinalizer(L);
        runtime->PushObjectDescriber(L);
    } else {
        lua_pushcfunction(L, &DIVALuaObject::OnUserdataCollected);
        lua_pushcfunction(L, &DIVALuaObject::DescribeUserdata);
    }
    if (holder)
        holder->PushInterfaceTable(view);  // nil when it has none
    else
        lua_pushnil(L);
}

template <class ValueAt>
void DIVALuaObject::SetInstanceSlots(lua_State* L, int table, ValueAt at)
{
    lua_pushvalue(L, at(kIndexName));
    lua_pushvalue(L, table);
    lua_rawset(L, table);
    lua_pushvalue(L, at(kNewIndexName));
    lua_pushvalue(L, table);
    lua_rawset(L, table);
    lua_pushvalue(L, at(kGcName));
    lua_pushvalue(L, at(kFinalizer));
    lua_rawset(L, table);
    lua_pushvalue(L, at(kToStringName));
    lua_pushvalue(L, at(kDescriber));
    lua_rawset(L, table);
}

template <class ValueAt>
void DIVALuaObject::Bind(LuaStackView& view, ValueAt at)
{
    lua_State* L = view.State();
    view.NewPointerUserdata(this);
    int userdata = lua_gettop(L);

    lua_createtable(L, 0, 4);  // the four slots; scripts' fields come later
    int instance = userdata + 1;
    SetInstanceSlots(L, instance, at);
    lua_pushvalue(L, instance);
    lua_setmetatable(L, userdata);

    lua_createtable(L, 0, 1);
    int link = instance + 1;
    lua_pushvalue(L, link);
    lua_setmetatable(L, instance);
    if (lua_istable(L, at(kInterface))) {
        lua_pushvalue(L, at(kInterface));
        lua_setmetatable(L, link);
        lua_pushvalue(L, at(kIndexName));
        lua_pushvalue(L, at(kInterface));
        lua_rawset(L, link);
    }
    lua_settop(L, userdata);

    RefCountBlock* block = PeekRefCountBlock();
    userdata_.Assign(view, userdata, !(block && block->strong > 0));
}

void DIVALuaObject::AttachUserdata(LuaStackView& view)
{
    lua_State* L = view.State();
    PushBindingValues(view, GetScriptClassHolder());
    int first = lua_gettop(L) - kBindingValueCount + 1;
    Bind(view, [first](int value) { return first + value - 1; });
    lua_replace(L, first);  // the userdata takes the values' place
    lua_settop(L, first);
}

void DIVALuaObject::AttachUserdataFromUpvalues(LuaStackView& view)
{
    Bind(view, [](int value) { return lua_upvalueindex(value); });
}

void DIVALuaObject::PushSelf(LuaStackView& view)
{
    bool hadUserdata = userdata_.IsSet();  // a failed push empties the reference
    if (userdata_.PushValue(view))
        return;
    lua_pop(view.State(), 1);
    if (!hadUserdata) {
        AttachUserdata(view);
        return;
    }
    // Lua has tagged the userdata for collection but its "__gc" is pending: run
    // it first, or it would later cut the new userdata off. The hold keeps the
    // object alive through it; unless others hold the object, dropping the hold
    // leaves the new userdata to Lua.
    std::printf("Attempt to access DIVALuaObject userdata tagged for garbage collection; "
                "running a full cycle of GC prior to reallocation.\n");
    StrongRef<DIVALuaObject> keep(this);
    if (ScriptRuntime* runtime = ScriptRuntime::Live())
        runtime->CollectAllGarbage();
    AttachUserdata(view);
}

ScopedLuaStackView DIVALuaObject::PushSelfOnNewStack()
{
    ScriptRuntime* runtime = ScriptRuntime::Live();
    ScopedLuaStackView view(runtime ? runtime->MainState() : nullptr);
    if (runtime)
        PushSelf(view);
    return view;
}

void DIVALuaObject::DetachUserdata()
{
    ScriptRuntime* runtime = userdata_.IsSet() ? ScriptRuntime::Live() : nullptr;
    if (!runtime)
        return;
    ScopedLuaStackView view = runtime->ScopedStackView();
    if (userdata_.PushValue(view))
        MarkMissing(view, -1, this);
    userdata_.Reset();
}

void DIVALuaObject::MarkMissing(LuaStackView& view, int index, DIVALuaObject* object)
{
    lua_State* L = view.State();
    index = view.NormalizeIndex(index);
    if (view.ReadUserdataPointer(index) != object)
        return;
    view.ClearUserdataPointer(index);
    lua_createtable(L, 0, 3);
    for (const char* name : {"__index", "__newindex", "__tostring"}) {
        lua_pushcfunction(L, &DIVALuaObject::ReportMissingInstance);
        lua_setfield(L, -2, name);
    }
    lua_setmetatable(L, index);
}

void DIVALuaObject::DeleteFromScript(lua_State* L, int index, DIVALuaObject* object, bool markMissing)
{
    LuaStackView view(L);
    const void* userdata = lua_touserdata(L, index);
    ScriptRuntime* runtime = ScriptRuntime::Live();
    // Level 0 is the deleting function itself, with the same argument 1.
    bool running = runtime && runtime->NativeMethodRunning(L, userdata, 1);
    // The userdata may no longer be in the weak table (its "__gc" is pending
    // in this very collection): cut it here, or that "__gc" would reach the
    // deleted object.
    if (markMissing)
        MarkMissing(view, index, object);
    else
        view.ClearUserdataPointer(index);
    object->ReleaseKeptValue(object->memberTableId_);
    object->DetachUserdata();
    object->userdata_.Reset();
    object->instanceTable_.Reset();
    if (runtime)
        runtime->OnUserdataCollected(object);
    if (object->StrongCount() > 0)
        return;  // native holders keep it, without a Lua side
    if (running)
        runtime->DeferDelete(object, userdata);
    else
        delete object;
}

void DIVALuaObject::AdoptInstanceTable(LuaStackView& view)
{
    lua_State* L = view.State();
    int top = lua_gettop(L);
    int adopted = view.NormalizeIndex(3);
    PushSelf(view);
    int userdata = lua_gettop(L);
    if (!PushLinkTable(view)) {
        lua_settop(L, top);
        return;
    }
    int link = lua_gettop(L);
    PushBindingValues(view, nullptr);
    int first = lua_gettop(L) - kBindingValueCount + 1;
    SetInstanceSlots(L, adopted, [first](int value) { return first + value - 1; });
    lua_settop(L, link);
    lua_pushvalue(L, link);
    lua_setmetatable(L, adopted);
    lua_pushvalue(L, adopted);
    lua_setmetatable(L, userdata);
    lua_settop(L, top);
}

void DIVALuaObject::ReplaceInterface(LuaStackView& view)
{
    lua_State* L = view.State();
    int type = lua_type(L, 2);
    // Anything but a table or nil would damage the link table: ignore it.
    if (type != LUA_TTABLE && type != LUA_TNIL && type != LUA_TNONE)
        return;
    if (!PushLinkTable(view))
        return;
    lua_pushvalue(L, 2);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, 2);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

bool DIVALuaObject::PushInstanceTable(LuaStackView& view)
{
    if (instanceTable_.IsSet())
        return instanceTable_.PushValue(view);
    lua_State* L = view.State();
    if (userdata_.PeekValue(view) && lua_getmetatable(L, -1)) {
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    return false;
}

bool DIVALuaObject::PushLinkTable(LuaStackView& view)
{
    lua_State* L = view.State();
    if (!PushInstanceTable(view) || !lua_getmetatable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_remove(L, -2);
    return true;
}

// Kept ids are never reused by an object, unlike Lua's references: an id kept
// from an earlier Lua side (collected or detached) then names nothing in a
// later link table instead of another value.
int32_t DIVALuaObject::NextKeptId()
{
    lastKeptId_ = lastKeptId_ == INT32_MAX ? 1 : lastKeptId_ + 1;
    return lastKeptId_;
}

void DIVALuaObject::KeepValue(LuaStackView& view, int index, int32_t& id)
{
    lua_State* L = view.State();
    index = view.NormalizeIndex(index);
    // Tested before the link table goes on top, where an absent argument's
    // index would find it.
    const bool absent = lua_isnoneornil(L, index);
    if (!PushLinkTable(view))
        return;
    if (id > 0) {
        lua_pushnil(L);
        lua_rawseti(L, -2, id);
    }
    id = kNoValue;
    if (absent) {
        id = LUA_REFNIL;
    } else {
        id = NextKeptId();
        lua_pushvalue(L, index);
        lua_rawseti(L, -2, id);
    }
    lua_pop(L, 1);
}

bool DIVALuaObject::PushKeptValue(LuaStackView& view, int32_t id)
{
    lua_State* L = view.State();
    if (id <= 0 || !PushLinkTable(view)) {
        lua_pushnil(L);
        return false;
    }
    lua_rawgeti(L, -1, id);
    lua_remove(L, -2);
    return !lua_isnil(L, -1);
}

void DIVALuaObject::ReleaseKeptValue(int32_t& id)
{
    ScriptRuntime* runtime = id > 0 && HasLuaSide() ? ScriptRuntime::Live() : nullptr;
    if (runtime) {
        ScopedLuaStackView view = runtime->ScopedStackView();
        if (PushLinkTable(view)) {
            lua_pushnil(view.State());
            lua_rawseti(view.State(), -2, id);
        }
    }
    id = kNoValue;
}

void DIVALuaObject::HoldObject(DIVALuaObject* other)
{
    if (!other)
        return;
    other->AddStrongRef();
    ScriptRuntime* runtime = ScriptRuntime::Live();
    if (!runtime || !HasLuaSide())
        return;
    ScopedLuaStackView view = runtime->ScopedStackView();
    lua_State* L = view.State();
    if (!PushKeptValue(view, memberTableId_) || !lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        KeepValue(view, -1, memberTableId_);
    }
    other->PushSelf(view);
    lua_pushvalue(L, -1);
    lua_rawset(L, -3);
}

void DIVALuaObject::ReleaseHeldObject(DIVALuaObject* other)
{
    if (!other)
        return;
    ScriptRuntime* runtime = ScriptRuntime::Live();
    if (runtime && memberTableId_ != kNoValue && other->userdata_.IsSet()) {
        ScopedLuaStackView view = runtime->ScopedStackView();
        lua_State* L = view.State();
        // Peeking keeps the other's reference to a userdata that awaits its
        // "__gc": the drop below then leaves the object to that finalizer.
        if (PushKeptValue(view, memberTableId_) && lua_istable(L, -1) && other->userdata_.PeekValue(view)) {
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
    }
    other->DropStrongRef();
}

// Script functions -------------------------------------------------------------

int DIVALuaObject::getClass(lua_State* L)
{
    DIVALuaObject* object = FromUserdata(L, 1);
    if (!object)
        return 0;
    LuaStackView view(L);
    ScriptClassHolder* holder = object->GetScriptClassHolder();
    if (!holder)
        return 0;
    holder->PushClassTable(view);
    return 1;
}

int DIVALuaObject::getClassName(lua_State* L)
{
    DIVALuaObject* object = FromUserdata(L, 1);
    if (!object)
        return 0;
    const char* name = static_cast<RTTIBase*>(object)->ClassName();
    if (name && name == lua_touserdata(L, lua_upvalueindex(2)))
        lua_pushvalue(L, lua_upvalueindex(1));
    else
        LuaStackView(L).PushCString(name);
    return 1;
}

int DIVALuaObject::setInterface(lua_State* L)
{
    LuaStackView view(L);
    if (DIVALuaObject* object = ScriptSelf<DIVALuaObject>(view, "U"))
        object->ReplaceInterface(view);
    return 0;
}

int DIVALuaObject::OnUserdataCollected(lua_State* L)
{
    DIVALuaObject* object = FromUserdata(L, 1);
    if (!object)
        return 0;
    LuaStackView view(L);
    RefCountBlock* block = object->PeekRefCountBlock();
    bool held = block && block->strong > 0;
    // "__gc" is also a field scripts can read and call. The collector calls it
    // only once the weak table has let the userdata go; a script's call finds
    // it still there and is a delete from script.
    if (!held && object->userdata_.PeekValue(view) && lua_rawequal(L, -1, 1)) {
        lua_pop(L, 1);
        DeleteFromScript(L, 1, object, false);
        return 0;
    }
    lua_pop(L, 1);
    view.ClearUserdataPointer(1);  // the userdata must not keep pointing at a deleted object
    object->ReleaseKeptValue(object->memberTableId_);
    object->userdata_.Reset();
    object->instanceTable_.Reset();
    if (ScriptRuntime* runtime = ScriptRuntime::Live())
        runtime->OnUserdataCollected(object);
    if (!held)
        delete object;
    return 0;
}

int DIVALuaObject::DescribeUserdata(lua_State* L)
{
    DIVALuaObject* object = FromUserdata(L, 1);
    if (!object)
        return 0;
    LuaStackView view(L);
    const char* name = static_cast<RTTIBase*>(object)->ClassName();
    lua_getfield(L, 1, "getClassName");
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        if (view.CallWithTraceback(1, 1) == 0)
            name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
        else
            name = "";
    }
    lua_pushfstring(L, "%p <%s>", static_cast<void*>(object), name ? name : "");
    return 1;
}

int DIVALuaObject::ReportMissingInstance(lua_State* L)
{
    std::printf("----------------------------------------------------------------\n");
    std::printf("ERROR: Attempt to access missing object instance.\n");
    LuaStackView(L).WriteTraceback(nullptr, 0);
    std::printf("\n");
    return 0;
}

void LuaStackView::PushObject(DIVALuaObject* object)
{
    if (object)
        object->PushSelf(*this);
    else
        lua_pushnil(L_);
}
