/*
 * Native references to Lua values are integer keys in two registry-held tables, one plain and one
 * with weak keys and values, each handing out ids from its own free stack. A ScriptRef stores its
 * id, which table, and whether it owns the entry; every operation first asks ScriptRuntime::Live()
 * and, without a runtime, only forgets or pushes nil.
 */
#include "core/ScriptRef.h"

#include "core/LuaStackView.h"
#include "core/ScriptRuntime.h"

namespace {

constexpr uint32_t kIdBatch = 1024;

ScriptRefTable& TableOf(ScriptRuntime* runtime, bool weak)
{
    return weak ? runtime->WeakTable() : runtime->StrongTable();
}

}  // namespace

void ScriptRefTable::Create(lua_State* L, bool weak)
{
    lua_newtable(L);
    if (weak) {
        lua_newtable(L);
        lua_pushstring(L, "kv");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
    }
    // luaL_ref pops the table and keeps it in the registry under tableId_.
    tableId_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

void ScriptRefTable::CreateStrong(lua_State* L) { Create(L, false); }
void ScriptRefTable::CreateWeak(lua_State* L) { Create(L, true); }

void ScriptRefTable::Destroy(lua_State* L)
{
    if (L && tableId_ != kNoTable)
        luaL_unref(L, LUA_REGISTRYINDEX, tableId_);
    tableId_ = kNoTable;
    freeIds_.Clear();
    freeCount_ = 0;
}

// Ids come out in ascending order; a refill happens only when every id issued
// so far is in use, so the free stack can always hold all of them.
int32_t ScriptRefTable::TakeId()
{
    // Example: the first call fills slots 0..1023 with 1024..1 and hands out 1; once all 1024 are
    // taken, the refill puts 2048..1025 in those slots and hands out 1025. Only slots below
    // freeCount_ are ever read, so older contents do not matter.
    if (freeCount_ == 0) {
        uint32_t issued = freeIds_.Count();
        freeIds_.Init(issued + kIdBatch);
        for (uint32_t i = 0; i < kIdBatch; ++i)
            freeIds_[i] = issued + kIdBatch - i;
        freeCount_ = kIdBatch;
    }
    return int32_t(freeIds_[--freeCount_]);
}

// Scripts reach the registry through the debug library: every use checks that
// the table is still there before writing into it.
int32_t ScriptRefTable::Store(LuaStackView& view, int index)
{
    lua_State* L = view.State();
    // Normalized because pushing the table shifts negative indices.
    index = view.NormalizeIndex(index);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableId_);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return ScriptRef::kNoId;
    }
    int32_t id = TakeId();
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, id);
    lua_pop(L, 1);
    return id;
}

void ScriptRefTable::Erase(LuaStackView& view, int32_t id)
{
    lua_State* L = view.State();
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableId_);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        lua_rawseti(L, -2, id);
    }
    lua_pop(L, 1);
    // The id goes back to the free stack only if there is room for it.
    if (freeCount_ < freeIds_.Count())
        freeIds_[freeCount_++] = uint32_t(id);
}

void ScriptRefTable::PushEntry(LuaStackView& view, int32_t id) const
{
    lua_State* L = view.State();
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableId_);
    if (lua_istable(L, -1))
        lua_rawgeti(L, -1, id);
    else
        lua_pushnil(L);
    // Drops the table so exactly one value, the entry or nil, is left.
    lua_remove(L, -2);
}

void ScriptRef::Assign(LuaStackView& view, int index, bool weak)
{
    index = view.NormalizeIndex(index);
    Reset();
    weak_ = weak;
    // A nil value leaves the reference empty, though weak_ already holds the requested kind.
    int type = lua_type(view.State(), index);
    if (type == LUA_TNIL || type == LUA_TNONE)
        return;
    ScriptRuntime* runtime = ScriptRuntime::Live();
    if (!runtime)
        return;
    id_ = TableOf(runtime, weak).Store(view, index);
    // The entry is owned only when storing succeeded.
    owns_ = id_ != kNoId;
}

void ScriptRef::Reset()
{
    if (id_ != kNoId && owns_) {
        if (ScriptRuntime* runtime = ScriptRuntime::Live()) {
            LuaStackView view(runtime->MainState());  // erasing leaves the stack as it was
            TableOf(runtime, weak_).Erase(view, id_);
        }
    }
    // Without a live runtime the id is forgotten and its entry left in place.
    id_ = kNoId;
    owns_ = false;
}

bool ScriptRef::PeekValue(LuaStackView& view) const
{
    ScriptRuntime* runtime = ScriptRuntime::Live();
    if (id_ == kNoId || !runtime) {
        lua_pushnil(view.State());
        return false;
    }
    TableOf(runtime, weak_).PushEntry(view, id_);
    return !lua_isnil(view.State(), -1);
}

bool ScriptRef::PushValue(LuaStackView& view)
{
    if (PeekValue(view))
        return true;
    if (id_ != kNoId && ScriptRuntime::Live()) {
        // A weak value that Lua collected: the id is not handed out again.
        id_ = kNoId;
        owns_ = false;
    }
    return false;
}

ScopedLuaStackView ScriptRef::PushOnNewStack()
{
    ScriptRuntime* runtime = ScriptRuntime::Live();
    // Without a runtime the view has a null state and nothing is pushed.
    ScopedLuaStackView view(runtime ? runtime->MainState() : nullptr);
    if (runtime)
        PushValue(view);
    return view;
}

void ScriptRef::MoveTo(bool weak)
{
    if (weak_ == weak || id_ == kNoId)
        return;
    // weak_ changes even without a runtime, leaving the id pointing into the other table.
    weak_ = weak;
    ScriptRuntime* runtime = ScriptRuntime::Live();
    if (!runtime)
        return;
    ScopedLuaStackView view = runtime->ScopedStackView();
    ScriptRefTable& from = TableOf(runtime, !weak);
    // The value is pushed, erased from the old table, stored from the top into the other one, then
    // popped; the new id may differ.
    from.PushEntry(view, id_);
    from.Erase(view, id_);
    id_ = TableOf(runtime, weak).Store(view, -1);
    owns_ = id_ != kNoId;
    lua_pop(view.State(), 1);
}

void ScriptRef::ToStrong() { MoveTo(false); }
void ScriptRef::ToWeak() { MoveTo(true); }
