#pragma once
// Bases of objects that raise numbered events to Lua listeners. A listener
// table maps an event id to the function to call. Objects keep it in their
// own link table (it lives as long as their Lua side); singletons keep it by
// a strong reference.

#include <cstdint>

#include "divacore/DIVALuaObject.h"
#include "divacore/ScriptRef.h"
#include "divacore/ScriptRuntime.h"

class EventEmitter : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "EventEmitter";

    EventEmitter();

    virtual void EnsureListenerTable(LuaStackView& view) = 0;
    virtual bool LoadListenerTable(LuaStackView& view) = 0;

    // table[value at index] = value at index + 1.
    void StoreListener(LuaStackView& view, int index);
    // Pushes the listener of `eventId` and then this object's userdata.
    bool FetchListener(uint32_t eventId, LuaStackView& view);
};

class ObjectEventEmitter : public virtual EventEmitter {
public:
    static constexpr const char* kTypeName = "ObjectEventEmitter";

    ObjectEventEmitter();

    void EnsureListenerTable(LuaStackView& view) override;
    bool LoadListenerTable(LuaStackView& view) override;

    // Calls the listener of `eventId` with this object and the values that
    // `pushArguments` pushes (it returns their count).
    template <class PushArguments>
    void RaiseEvent(uint32_t eventId, PushArguments pushArguments);
    void RaiseEvent(uint32_t eventId)
    {
        RaiseEvent(eventId, [](LuaStackView&) { return 0; });
    }

    static void RegisterListenerMethod(LuaStackView& view);
    static int setListener(lua_State* L);

private:
    int32_t listenerTableId_ = kNoValue;
};

class SingletonEventEmitter : public virtual EventEmitter {
public:
    static constexpr const char* kTypeName = "SingletonEventEmitter";

    SingletonEventEmitter();
    ~SingletonEventEmitter() override;

    void EnsureListenerTable(LuaStackView& view) override;
    bool LoadListenerTable(LuaStackView& view) override;

    // Calls the listener of `eventId` with the `arguments` values pushed by
    // `pushArguments` on a scoped view of the main state.
    template <class PushArguments>
    void RaiseEvent(uint32_t eventId, PushArguments pushArguments);
    void RaiseEvent(uint32_t eventId)
    {
        RaiseEvent(eventId, [](LuaStackView&) { return 0; });
    }

    // The body of every singleton's "setListener" class function: the id is at
    // position 1 when it is a number, else at position 2.
    void StoreListenerFromScript(LuaStackView& view);

private:
    bool BeginRaise(uint32_t eventId, LuaStackView& view);
    ScriptRef listenerTable_;
};

ScopedLuaStackView MainStackView();

template <class PushArguments>
void ObjectEventEmitter::RaiseEvent(uint32_t eventId, PushArguments pushArguments)
{
    if (!RegistryHas<ScriptRuntime>())
        return;
    ScopedLuaStackView view = MainStackView();
    if (!FetchListener(eventId, view))
        return;
    int arguments = pushArguments(view);
    view.CallWithTraceback(1 + arguments, 0);
}

template <class PushArguments>
void SingletonEventEmitter::RaiseEvent(uint32_t eventId, PushArguments pushArguments)
{
    if (!RegistryHas<ScriptRuntime>())
        return;
    ScopedLuaStackView view = MainStackView();
    if (!BeginRaise(eventId, view))
        return;
    int arguments = pushArguments(view);
    view.CallWithTraceback(arguments, 0);
}
