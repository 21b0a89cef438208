/*
 * Tests the event listeners that script objects keep: setListener stores a function per event
 * number, and RaiseEvent calls it with the object first and then the values the native side
 * pushes. The listener table lives in the object's Lua side, so collecting that side takes its
 * listeners along while the native object survives, and a rebound object starts with none. Global
 * fetches a script global as a DIVAAction, and Raise pushes one number as the event's argument.
 */
#include <gtest/gtest.h>

#include "sim/DIVAAction.h"
#include "sim/DIVASim.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

class EventEmitterTest : public EngineTest {
protected:
    DIVAAction* Global(const char* name)
    {
        lua_getglobal(L(), name);
        auto* action = LuaStackView(L()).GetObject<DIVAAction>(-1, false);
        lua_pop(L(), 1);
        return action;
    }

    void Raise(DIVAAction* action, uint32_t event, double argument)
    {
        // The callback pushes the arguments and returns how many it pushed, here one number.
        action->RaiseEvent(event, [argument](LuaStackView& view) {
            lua_pushnumber(view.State(), argument);
            return 1;
        });
    }
};

TEST_F(EventEmitterTest, ObjectListenersGetTheObjectThenTheArguments)
{
    ASSERT_EQ(Run(R"(
        a = DIVAAction.new()
        got = {}
        a:setListener(5, function(self, x) got[#got + 1] = {self, x} end)
        a:setListener(6, "not a function")
    )"), "");
    DIVAAction* action = Global("a");
    ASSERT_NE(action, nullptr);
    // Recorded to show that every raise, including those that call nothing, leaves the stack
    // balanced.
    int top = lua_gettop(L());
    Raise(action, 5, 42);
    Raise(action, 6, 1);  // never called
    Raise(action, 7, 1);  // no entry
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(Run("assert(#got == 1 and got[1][1] == a and got[1][2] == 42)"), "");

    // Setting nil removes the listener, so the next raise of event 5 calls nothing.
    ASSERT_EQ(Run("a:setListener(5, nil)"), "");
    Raise(action, 5, 1);
    EXPECT_EQ(Run("assert(#got == 1)"), "");
}

TEST_F(EventEmitterTest, ListenerTableGoesWithTheCollectedLuaSide)
{
    ASSERT_EQ(Run("a = DIVAAction.new(); seen = 0; a:setListener(1, function(self) seen = seen + 1 end)"), "");
    DIVAAction* action = Global("a");
    // The extra strong hold keeps the native object alive after the script drops it and its Lua
    // side is collected.
    action->AddStrongRef();
    ASSERT_EQ(Run("a = nil"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();
    // The listener table lived in the collected Lua side: nothing to call.
    Raise(action, 1, 0);
    EXPECT_EQ(Run("assert(seen == 0)"), "");
    // Balances the hold taken above.
    action->DropStrongRef();
}

// The table went with the old Lua side; a listener set once the object is
// bound again must be stored and called.
TEST_F(EventEmitterTest, ListenerSetAfterRebindingIsCalled)
{
    ASSERT_EQ(Run("a = DIVAAction.new(); seen = 0; a:setListener(1, function(self) seen = seen + 1 end)"), "");
    DIVAAction* action = Global("a");
    action->AddStrongRef();
    ASSERT_EQ(Run("a = nil"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();

    LuaStackView view(L());
    // Pushes the native object back to Lua, binding it again, so the global a refers to it once
    // more.
    action->PushSelf(view);
    lua_setglobal(L(), "a");
    ASSERT_EQ(Run("a:setListener(1, function(self) seen = seen + 10 end)"), "");
    Raise(action, 1, 0);
    // 10 rather than 11 shows the old listener is gone and the new one ran once.
    EXPECT_EQ(Run("assert(seen == 10, seen)"), "");
    action->DropStrongRef();
}

// Calling setListener through the interface table with a non-emitter logs a bad cast rather than
// raising a script error.
TEST_F(EventEmitterTest, SetListenerOnANonEmitterLogsABadCast)
{
    StdoutCapture capture;
    std::string error = Run("DIVAAction.getInterfaceTable().setListener(DIVAFoo.new(), 1, print)");
    std::string out = capture.Finish();
    EXPECT_EQ(error, "");
    EXPECT_NE(out.find("Bad cast at position 1: unexpected 'DIVAFoo'"), std::string::npos);
}

// calls ends at 11, so the dot and colon forms both registered while the listener given the string
// "5" never ran; args of 0 shows a singleton listener receives no object argument when nothing is
// pushed.
TEST_F(EventEmitterTest, SingletonSetListenerTakesBothCallForms)
{
    ASSERT_EQ(Run(R"(
        calls = 0
        DIVASim.setListener(3, function(...) calls = calls + 1; args = select("#", ...) end)
        DIVASim:setListener(4, function() calls = calls + 10 end)
        DIVASim.setListener("5", function() calls = calls + 100 end)
    )"), "");
    DIVASim* sim = Registry<DIVASim>();
    sim->RaiseEvent(3);
    sim->RaiseEvent(4);
    sim->RaiseEvent(5);
    EXPECT_EQ(Run("assert(calls == 11 and args == 0)"), "");
}

}  // namespace
