#pragma once
// Bases of objects that raise numbered events to Lua listeners. A listener
// table maps an event id to the function to call. Objects keep it in their
// own link table (it lives as long as their Lua side); singletons keep it by
// a strong reference.

#include <cstdint>

#include "core/ScriptBinding.h"
#include "core/ScriptRef.h"
#include "core/ScriptRuntime.h"

class EventEmitter : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "EventEmitter";

    EventEmitter();

    virtual void EnsureListenerTable(LuaStackView& view) = 0;
    virtual bool LoadListenerTable(LuaStackView& view) = 0;

    // table[value at index] = value at index + 1.
    void StoreListener(LuaStackView& view, int index);
    // Pushes the listener of `eventId` and then this object's userdata.
    bool FetchListener(uint32_t eventId, LuaStackView& view) { return PushListener(eventId, view, true); }

protected:
    bool PushListener(uint32_t eventId, LuaStackView& view, bool withSelf);
    // Calls the listener of `eventId` on a scoped view of the main state with
    // (this object, when `withSelf`, then) the values `pushArguments` pushes
    // (it returns their count).
    template <class PushArguments>
    void Raise(uint32_t eventId, bool withSelf, PushArguments pushArguments);
};

ScopedLuaStackView MainStackView();

template <class PushArguments>
void EventEmitter::Raise(uint32_t eventId, bool withSelf, PushArguments pushArguments)
{
    if (!RegistryHas<ScriptRuntime>())
        return;
    ScopedLuaStackView view = MainStackView();
    if (!PushListener(eventId, view, withSelf))
        return;
    int arguments = pushArguments(view) + (withSelf ? 1 : 0);
    view.CallWithTraceback(arguments, 0);
}

class ObjectEventEmitter : public virtual EventEmitter {
public:
    static constexpr const char* kTypeName = "ObjectEventEmitter";

    ObjectEventEmitter();

    void EnsureListenerTable(LuaStackView& view) override;
    bool LoadListenerTable(LuaStackView& view) override;

    // Calls the listener of `eventId` with this object and the values that
    // `pushArguments` pushes (it returns their count).
    template <class PushArguments>
    void RaiseEvent(uint32_t eventId, PushArguments pushArguments)
    {
        Raise(eventId, true, pushArguments);
    }
    void RaiseEvent(uint32_t eventId)
    {
        Raise(eventId, true, [](LuaStackView&) { return 0; });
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

    // A singleton's listener gets only the event's arguments.
    template <class PushArguments>
    void RaiseEvent(uint32_t eventId, PushArguments pushArguments)
    {
        Raise(eventId, false, pushArguments);
    }
    void RaiseEvent(uint32_t eventId)
    {
        Raise(eventId, false, [](LuaStackView&) { return 0; });
    }

    // The body of every singleton's "setListener" class function: the id is at
    // position 1 when it is a number, else at position 2.
    void StoreListenerFromScript(LuaStackView& view);

private:
    ScriptRef listenerTable_;
};

