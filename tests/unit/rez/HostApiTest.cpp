/*
 * Checks the host entry points that manage engine contexts: creating, selecting and deleting them,
 * how the current GlobalsRegistry follows the current context, display-mode defaults, script
 * running and shutdown. NewEngineContext makes the new context current and each context has its
 * own registry, so tests compare GlobalsRegistry::Current() after each call.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/GlobalsRegistry.h"
#include "core/ScriptRuntime.h"
#include "rez/REZ.h"
#include "support/StdoutCapture.h"

namespace {

TEST(HostApi, ContextIdsAreNeverReused)
{
    int first = NewEngineContext();
    EXPECT_EQ(CurrentEngineContextId(), first);
    EXPECT_NE(GlobalsRegistry::Current(), nullptr);
    // Deleting the current context leaves no context and no registry current, and the current id
    // reads 0.
    DeleteEngineContext(first);
    EXPECT_EQ(CurrentEngineContext(), nullptr);
    EXPECT_EQ(GlobalsRegistry::Current(), nullptr);
    EXPECT_EQ(CurrentEngineContextId(), 0);

    int second = NewEngineContext();
    // Ids keep counting up after a delete instead of reusing the freed one.
    EXPECT_EQ(second, first + 1);
    DeleteEngineContext(second);
}

TEST(HostApi, SelectingSwitchesContextAndRegistry)
{
    int a = NewEngineContext();
    GlobalsRegistry* registryA = GlobalsRegistry::Current();
    int b = NewEngineContext();
    GlobalsRegistry* registryB = GlobalsRegistry::Current();
    EXPECT_NE(registryA, registryB);

    SelectEngineContext(a);
    EXPECT_EQ(GlobalsRegistry::Current(), registryA);
    // An unknown id is still recorded as current, though no context or registry goes with it.
    SelectEngineContext(9999);
    EXPECT_EQ(CurrentEngineContext(), nullptr);
    EXPECT_EQ(GlobalsRegistry::Current(), nullptr);
    EXPECT_EQ(CurrentEngineContextId(), 9999);

    // Deleting an unknown id leaves nothing current.
    SelectEngineContext(b);
    DeleteEngineContext(12345);
    EXPECT_EQ(CurrentEngineContext(), nullptr);

    DeleteEngineContext(a);
    DeleteEngineContext(b);
}

TEST(HostApi, DisplayModeDefaultsWithAndWithoutContext)
{
    bool provided = false;
    // Without a context the host answers defaults itself and reports them as provided.
    DisplaySettings settings = CallHostGetDisplayMode(&provided);
    EXPECT_TRUE(provided);
    EXPECT_TRUE(settings.vsync);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_EQ(settings.width, 0);
    EXPECT_TRUE(settings.modes.empty());
    // Setting a mode with no context fails but still counts as provided.
    EXPECT_FALSE(CallHostSetDisplayMode(settings, &provided));
    EXPECT_TRUE(provided);

    int id = NewEngineContext();
    CallHostGetDisplayMode(&provided);
    EXPECT_FALSE(provided);  // a new context leaves slots 6 and 7 empty
    CallHostSetDisplayMode(settings, &provided);
    EXPECT_FALSE(provided);
    DeleteEngineContext(id);
}

TEST(HostApi, RunScriptRefusesFoldersAndMissingFiles)
{
    int id = NewEngineContext();
    // A folder path and a missing file both return false.
    EXPECT_FALSE(REZRunScript("."));
    EXPECT_FALSE(REZRunScript("no-such-script.lua"));
    DeleteEngineContext(id);
}

TEST(HostApi, ShutDownTwiceIsHarmless)
{
    NewEngineContext();
    ShutDownEngine();
    // The second shutdown finds nothing left to tear down.
    ShutDownEngine();
    EXPECT_EQ(CurrentEngineContext(), nullptr);
    int id = NewEngineContext();  // initialises everything again
    // Registry<ScriptRuntime> is available again after the fresh start.
    EXPECT_NE(Registry<ScriptRuntime>(), nullptr);
    DeleteEngineContext(id);
}

// Contexts are freed in id order without being selected. When an earlier one
// was current, a later one's teardown (here a failing finalize listener, whose
// report goes through the host print) must not reach the freed record.
TEST(HostApi, ShutDownWithAnEarlierContextCurrent)
{
    int first = NewEngineContext();
    NewEngineContext();
    // luaL_dostring returns 0 on success; the listener goes into the Lua state of the second
    // context, which is current after its creation.
    ASSERT_EQ(luaL_dostring(Registry<ScriptRuntime>()->MainState(),
                            "DIVASim.setListener(DIVASim.EVENT_FINALIZE, function() error('at teardown') end)"),
              0);
    // Leaves the first context current, so by the time the second is torn down the current record
    // has already been freed.
    SelectEngineContext(first);
    StdoutCapture capture;
    ShutDownEngine();
    std::string out = capture.Finish();
    EXPECT_EQ(CurrentEngineContext(), nullptr);
    EXPECT_EQ(GlobalsRegistry::Current(), nullptr);
    // The listener's error text reaching stdout shows its report went through the host print
    // without failing.
    EXPECT_NE(out.find("at teardown"), std::string::npos);
}

}  // namespace
