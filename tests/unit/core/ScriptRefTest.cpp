/*
 * Checks how ScriptRef stores Lua values in the runtime's strong and weak registry tables. Ids
 * ascend and freed ids are reused first. A weak entry empties after a full collection, and ToWeak
 * moves a value from the strong to the weak table without losing it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ScriptRef.h"
#include "support/EngineFixture.h"

namespace {

using ScriptRefTest = EngineTest;

TEST_F(ScriptRefTest, IdsAscendAndErasedIdsAreReusedFirst)
{
    lua_State* state = L();
    LuaStackView view(state);
    lua_pushstring(state, "value");
    // The runtime itself keeps the built-in traceback in the strong table (id 1).
    ScriptRef a, b;
    // Assign copies the value at the given index and leaves the string on the stack, so c can use
    // the same value below.
    a.Assign(view, -1, false);
    b.Assign(view, -1, false);
    EXPECT_EQ(b.Id(), a.Id() + 1);
    int32_t freed = a.Id();
    // Reset frees a's id, so the next strong Assign takes that id before any fresh one.
    a.Reset();
    ScriptRef c;
    c.Assign(view, -1, false);
    EXPECT_EQ(c.Id(), freed);
    lua_pop(state, 1);
}

TEST_F(ScriptRefTest, WeakTableStartsAtOneAndRefillsAfter1024)
{
    lua_State* state = L();
    LuaStackView view(state);
    lua_pushboolean(state, 1);
    // One ref more than 1024 shows that weak ids keep ascending past that count.
    std::vector<ScriptRef> refs(1025);
    for (ScriptRef& ref : refs)
        ref.Assign(view, -1, true);
    EXPECT_EQ(refs[0].Id(), 1);
    EXPECT_EQ(refs[1].Id(), 2);
    EXPECT_EQ(refs[1024].Id(), 1025);
    lua_pop(state, 1);
}

TEST_F(ScriptRefTest, WeakReferenceEmptiesOnceCollected)
{
    lua_State* state = L();
    LuaStackView view(state);
    lua_newtable(state);
    ScriptRef weak;
    weak.Assign(view, -1, true);
    // After the pop, only the weak entry still refers to the new table.
    lua_pop(state, 1);
    EXPECT_TRUE(weak.PushValue(view));
    EXPECT_TRUE(lua_istable(state, -1));
    lua_pop(state, 1);
    // Nothing else keeps the table alive, so a full collection clears the weak slot.
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_FALSE(weak.PushValue(view));
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
    EXPECT_FALSE(weak.IsSet());
}

TEST_F(ScriptRefTest, MovingBetweenTablesKeepsTheValue)
{
    lua_State* state = L();
    LuaStackView view(state);
    ScriptRef empty;
    // ToWeak on an empty ref leaves it empty.
    empty.ToWeak();
    EXPECT_FALSE(empty.IsSet());

    lua_pushnil(state);
    ScriptRef fromNil;
    // Assigning nil stores nothing, so the ref stays unset.
    fromNil.Assign(view, -1, false);
    EXPECT_FALSE(fromNil.IsSet());
    lua_pop(state, 1);

    lua_newtable(state);
    lua_pushvalue(state, -1);
    // The global keeps the table alive, so the weak copy made by ToWeak survives.
    lua_setglobal(state, "kept");
    ScriptRef ref;
    ref.Assign(view, -1, false);
    lua_pop(state, 1);
    int32_t strongId = ref.Id();
    ref.ToWeak();
    EXPECT_TRUE(ref.IsWeak());
    // Once the value has moved to the weak table, the old strong slot reads nil.
    Registry<ScriptRuntime>()->StrongTable().PushEntry(view, strongId);
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
    ASSERT_TRUE(ref.PushValue(view));
    lua_getglobal(state, "kept");
    EXPECT_TRUE(lua_rawequal(state, -1, -2));
    lua_pop(state, 2);
}

}  // namespace
