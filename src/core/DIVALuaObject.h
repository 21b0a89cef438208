#pragma once
// The base of every script-visible engine object. It binds the object to a Lua
// full userdata whose metatable is the object's instance table (the script's
// own fields); the instance table's metatable is the link table, whose
// "__index" is the class's interface table and which stores the values the
// object keeps. Native holders keep the object through its strong count, Lua
// through its userdata; the object dies only when neither does.

#include <cstdint>

#include "core/CountedObject.h"
#include "core/LuaStackView.h"
#include "core/ScriptRef.h"

class ScriptClassHolder;
class DIVASerializer;
class DIVADeserializer;

class DIVALuaObject : public virtual CountedObject {
public:
    static constexpr const char* kTypeName = "DIVALuaObject";
    static constexpr int32_t kNoValue = -2;

    DIVALuaObject();
    ~DIVALuaObject() override;

    virtual ScriptClassHolder* GetScriptClassHolder() { return nullptr; }
    // Stores the class's constants and class functions into the table on top.
    virtual void PublishScriptConstants(LuaStackView& view) {}
    // Stores the instance methods into the interface table on top; classes
    // call their bases' registration first.
    virtual void RegisterScriptMethods(LuaStackView& view);
    virtual void ReadSerialized(LuaStackView& view, DIVADeserializer* deserializer) {}
    virtual void WriteSerialized(LuaStackView& view, DIVASerializer* serializer) {}

    void Released(uint32_t strongCount) override;

    // Binding. A factory's "new" binds from its upvalues, which hold the
    // binding values (see PushBindingValues), with no registry lookup.
    void AttachUserdata(LuaStackView& view);
    void AttachUserdataFromUpvalues(LuaStackView& view);
    void PushSelf(LuaStackView& view);
    ScopedLuaStackView PushSelfOnNewStack();
    void DetachUserdata();
    void AdoptInstanceTable(LuaStackView& view);
    void ReplaceInterface(LuaStackView& view);
    bool IsBound() const { return userdata_.IsSet(); }

    // Values kept on the object's behalf, by id variable. PushKeptValue pushes
    // nil and answers false when the id keeps nothing (any more).
    void KeepValue(LuaStackView& view, int index, int32_t& id);
    bool PushKeptValue(LuaStackView& view, int32_t id);
    void ReleaseKeptValue(int32_t& id);
    // The instance table is the userdata's metatable (a singleton keeps one
    // of its own): pushes it, or nil and false when the object has no Lua
    // side any more (also while its "__gc" is pending).
    bool PushInstanceTable(LuaStackView& view);
    bool PushLinkTable(LuaStackView& view);
    bool HasLuaSide() const { return userdata_.IsSet() || instanceTable_.IsSet(); }

    // Retain and release of child objects: the child's userdata lives at
    // least as long as this object's Lua side.
    void HoldObject(DIVALuaObject* other);
    void ReleaseHeldObject(DIVALuaObject* other);

    // Publication gives a singleton an instance table of its own.
    void KeepSingletonInstanceTable(LuaStackView& view, int index) { instanceTable_.Assign(view, index, false); }

    // What binding a userdata takes, pushed in this order: the names of the
    // instance table's four slots, the shared "__gc" and "__tostring"
    // functions, then the class's interface table (nil when it has none).
    enum BindingValue { kIndexName = 1, kNewIndexName, kGcName, kToStringName, kFinalizer, kDescriber, kInterface };
    static constexpr int kBindingValueCount = kInterface;
    static void PushBindingValues(LuaStackView& view, ScriptClassHolder* holder);

    // The object stored in the userdata at `index` of `L`, or null.
    static DIVALuaObject* FromUserdata(lua_State* L, int index);
    // A script's delete of the object bound to the userdata at `index`: cuts
    // the Lua side at once; destroys the object unless native holders keep
    // it, and while one of its native methods runs leaves the delete to the
    // runtime, so that no class needs a guard of its own. The userdata gets
    // the missing-instance report when `markMissing`, else only loses its object.
    static void DeleteFromScript(lua_State* L, int index, DIVALuaObject* object, bool markMissing = true);

    // Script functions of every object.
    static int getClass(lua_State* L);
    static int getClassName(lua_State* L);
    static int setInterface(lua_State* L);

    // Metamethods.
    static int OnUserdataCollected(lua_State* L);
    static int DescribeUserdata(lua_State* L);
    static int ReportMissingInstance(lua_State* L);

private:
    // `at(value)` is the index of a BindingValue: an upvalue or a stack slot.
    template <class ValueAt>
    void Bind(LuaStackView& view, ValueAt at);
    template <class ValueAt>
    static void SetInstanceSlots(lua_State* L, int table, ValueAt at);
    int32_t NextKeptId();
    // The userdata at `index`, when it is bound to `object`, loses it and
    // answers every later use with the missing-instance report.
    static void MarkMissing(LuaStackView& view, int index, DIVALuaObject* object);

    int32_t memberTableId_ = kNoValue;
    int32_t lastKeptId_ = 0;
    ScriptRef instanceTable_;  // a singleton's only
    ScriptRef userdata_;
};

template <class T>
T* LuaStackView::CastPayload(const EngineUserdata& payload, int index, bool verbose)
{
    if (!payload.object)
        return nullptr;
    TypeRecord* target = &TypeRecordOf<T>();
    if (payload.record == target)
        return static_cast<T*>(payload.cast);
    void* cast = payload.record ? payload.record->CastPointer(target, payload.cast) : nullptr;
    if (!cast && verbose)
        LogBadCast(index, static_cast<RTTIBase*>(payload.object)->ClassName());
    return static_cast<T*>(cast);
}

template <class T>
T* LuaStackView::GetObject(int index, bool verbose)
{
    if (index > lua_gettop(L_))
        return nullptr;
    EngineUserdata* payload = EnginePayload(index);
    return payload ? CastPayload<T>(*payload, index, verbose) : nullptr;
}
