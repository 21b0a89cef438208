#pragma once
// References from native code to Lua values: an id in one of the runtime's two
// tables, the strong one or the weak one ("__mode" = "kv"). A reference is
// moved, never copied, so exactly one reference erases its entry.

#include <cstdint>

#include "util/DynArray.h"

struct lua_State;
class LuaStackView;
class ScopedLuaStackView;

class ScriptRefTable {
public:
    static constexpr int32_t kNoTable = -2;

    ScriptRefTable() = default;
    ScriptRefTable(const ScriptRefTable&) = delete;
    ScriptRefTable& operator=(const ScriptRefTable&) = delete;

    void CreateStrong(lua_State* L);
    void CreateWeak(lua_State* L);
    // Forgets the table; `L` is null when the state is already closed.
    void Destroy(lua_State* L);

    int32_t Store(LuaStackView& view, int index);
    void Erase(LuaStackView& view, int32_t id);
    void PushEntry(LuaStackView& view, int32_t id) const;
    int32_t TakeId();

    int32_t TableId() const { return tableId_; }

private:
    void Create(lua_State* L, bool weak);

    int32_t tableId_ = kNoTable;
    DynArray<uint32_t> freeIds_;
    uint32_t freeCount_ = 0;
};

class ScriptRef {
public:
    static constexpr int32_t kNoId = -2;

    ScriptRef() = default;
    ~ScriptRef() { Reset(); }
    ScriptRef(ScriptRef&& other) noexcept { MoveFrom(other); }
    ScriptRef& operator=(ScriptRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    ScriptRef(const ScriptRef&) = delete;
    ScriptRef& operator=(const ScriptRef&) = delete;

    // Keeps the value at `index` (nil leaves the reference empty).
    void Assign(LuaStackView& view, int index, bool weak);
    void Reset();
    // Pushes the value; false (and nil pushed) when there is none any more.
    bool PushValue(LuaStackView& view);
    // The same, but a value found gone leaves the reference as it is: an
    // object's userdata may be gone from the table while its "__gc" is pending.
    bool PeekValue(LuaStackView& view) const;
    ScopedLuaStackView PushOnNewStack();
    void ToStrong();
    void ToWeak();

    bool IsSet() const { return id_ != kNoId; }
    bool IsWeak() const { return weak_; }
    int32_t Id() const { return id_; }

private:
    void MoveFrom(ScriptRef& other)
    {
        id_ = other.id_;
        owns_ = other.owns_;
        weak_ = other.weak_;
        other.owns_ = false;
        other.id_ = kNoId;
    }
    void MoveTo(bool weak);

    int32_t id_ = kNoId;
    bool owns_ = false;
    bool weak_ = false;
};
