/*
 * Keeps, per emitter, a Lua table mapping event ids to listener functions and pushes the function
 * for an event. Each operation first asks the subclass for the table: EnsureListenerTable creates
 * it on demand, and LoadListenerTable pushes it and answers false, leaving nothing, when it is
 * absent. ObjectEventEmitter keeps the table as a kept value reached by an id.
 * SingletonEventEmitter keeps it through a strong reference that its destructor resets.
 */
#include "core/EventEmitter.h"

#include "core/ScriptBinding.h"
#include "core/ScriptRuntime.h"

EventEmitter::EventEmitter()
{
    DeclareTypeRecord<EventEmitter, DIVALuaObject>(this);
}

void EventEmitter::StoreListener(LuaStackView& view, int index)
{
    lua_State* L = view.State();
    // Made absolute because pushing the table would shift a negative index off the key and value.
    index = view.NormalizeIndex(index);
    EnsureListenerTable(view);
    if (!LoadListenerTable(view))
        return;
    lua_pushvalue(L, index);
    lua_pushvalue(L, index + 1);
    // The table now sits below the pushed key and value. Storing nil as the value removes that
    // event's listener.
    lua_settable(L, -3);
    lua_pop(L, 1);
}

bool EventEmitter::PushListener(uint32_t eventId, LuaStackView& view, bool withSelf)
{
    lua_State* L = view.State();
    // Actions still running when the engine shuts down stop after Lua closed.
    if (!L || !LoadListenerTable(view))
        return false;
    // A missing entry, or one that is not a function, fails; only the listener table is popped.
    if (!view.PushIndexedIfType(int(eventId), LUA_TFUNCTION)) {
        lua_pop(L, 1);
        return false;
    }
    // Drops the table beneath the function, so the caller gains only the function and, optionally,
    // self.
    lua_remove(L, -2);
    if (withSelf)
        PushSelf(view);
    return true;
}

ObjectEventEmitter::ObjectEventEmitter()
{
    DeclareTypeRecord<ObjectEventEmitter, EventEmitter>(this);
}

// A table kept by an earlier Lua side of the object went with it: a new
// binding starts with a new table.
void ObjectEventEmitter::EnsureListenerTable(LuaStackView& view)
{
    if (LoadListenerTable(view)) {
        lua_pop(view.State(), 1);
        return;
    }
    lua_newtable(view.State());
    KeepValue(view, -1, listenerTableId_);
    lua_pop(view.State(), 1);
}

bool ObjectEventEmitter::LoadListenerTable(LuaStackView& view)
{
    if (listenerTableId_ == kNoValue || listenerTableId_ == LUA_REFNIL)
        return false;
    if (PushKeptValue(view, listenerTableId_) && lua_istable(view.State(), -1))
        return true;
    lua_pop(view.State(), 1);
    return false;
}

void ObjectEventEmitter::RegisterListenerMethod(LuaStackView& view)
{
    lua_pushcfunction(view.State(), &ObjectEventEmitter::setListener);
    lua_setfield(view.State(), -2, "setListener");
}

int ObjectEventEmitter::setListener(lua_State* L)
{
    LuaStackView view(L);
    // Arguments 2 and 3 become the key and the listener, so setListener(7, f) sets table[7] = f.
    if (ObjectEventEmitter* self = ScriptSelf<ObjectEventEmitter>(view, "UN"))
        self->StoreListener(view, 2);
    return 0;
}

SingletonEventEmitter::SingletonEventEmitter()
{
    DeclareTypeRecord<SingletonEventEmitter, EventEmitter>(this);
}

SingletonEventEmitter::~SingletonEventEmitter()
{
    // Releases the strong reference, letting Lua collect the table.
    listenerTable_.Reset();
}

void SingletonEventEmitter::EnsureListenerTable(LuaStackView& view)
{
    if (listenerTable_.IsSet())
        return;
    lua_newtable(view.State());
    listenerTable_.Assign(view, -1, false);
    lua_pop(view.State(), 1);
}

bool SingletonEventEmitter::LoadListenerTable(LuaStackView& view)
{
    if (!listenerTable_.IsSet())
        return false;
    if (listenerTable_.PushValue(view))
        return true;
    lua_pop(view.State(), 1);
    return false;
}

void SingletonEventEmitter::StoreListenerFromScript(LuaStackView& view)
{
    // A call made with a colon has the class at 1, so for setListener(5, f) position is 1. When
    // neither position holds a number, nothing is stored.
    int position = lua_type(view.State(), 1) == LUA_TNUMBER ? 1 : 2;
    if (lua_type(view.State(), position) == LUA_TNUMBER)
        StoreListener(view, position);
}
