/*
 * Checks the script face of DIVAActionMgr: the two switches, called with dot or colon and a range
 * of arguments, and the root action that getRoot makes when there is none and setRoot replaces or
 * clears.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/DIVAAction.h"
#include "sim/DIVAActionMgr.h"
#include "support/EngineFixture.h"

namespace {

using ActionMgrScriptTest = EngineTest;

TEST_F(ActionMgrScriptTest, SwitchesReadTheLastArgumentAndOnlyTrueEnables)
{
    DIVAActionMgr* manager = Registry<DIVAActionMgr>();
    // The flag takes the last argument and is set only when that is the boolean true; a colon call
    // passes DIVAActionMgr first, so ":()" leaves the table itself as the last argument and
    // disables.
    const struct {
        const char* arguments;
        bool enabled;
    } cases[] = {
        {"(true)", true},     {"()", false},   {"(1)", false},     {"('true')", false},
        {":(true)", true},    {"(nil, true)", true}, {"(true, false)", false}, {":()", false},
    };
    for (const char* function : {"setProfilingEnabled", "setThreadInfoEnabled"}) {
        bool DIVAActionMgr::*flag = std::string(function) == "setProfilingEnabled"
                                        ? &DIVAActionMgr::profilingEnabled
                                        : &DIVAActionMgr::threadInfoEnabled;
        for (const auto& c : cases) {
            // A leading ':' in the case picks the colon form and is dropped: ":(true)" becomes
            // "DIVAActionMgr:setProfilingEnabled(true)".
            std::string call = std::string("DIVAActionMgr") + (c.arguments[0] == ':' ? ":" : ".") + function +
                               (c.arguments[0] == ':' ? c.arguments + 1 : c.arguments);
            SCOPED_TRACE(call);
            // Starting from the opposite value proves that every call writes the flag.
            manager->*flag = !c.enabled;
            ASSERT_EQ(Run(call), "");
            EXPECT_EQ(manager->*flag, c.enabled);
        }
    }
}

TEST_F(ActionMgrScriptTest, RootIsMadeOnDemandAndCanBeReplacedOrRemoved)
{
    ASSERT_EQ(Run("root = DIVAActionMgr.getRoot()\n"
                  "assert(root:getClassName() == 'DIVAAction')\n"
                  "assert(rawequal(DIVAActionMgr:getRoot(), root))\n"
                  "mine = DIVAAction.new()\n"
                  "DIVAActionMgr:setRoot(mine)\n"
                  "assert(rawequal(DIVAActionMgr.getRoot(), mine))\n"
                  "DIVAActionMgr.setRoot(nil)\n"
                  "fresh = DIVAActionMgr.getRoot()\n"
                  "assert(not rawequal(fresh, mine) and not rawequal(fresh, root))\n"
                  // A value of another class leaves no root (and logs the bad cast).
                  "DIVAActionMgr.setRoot(DIVAMemStream.new())\n"
                  "assert(not rawequal(DIVAActionMgr.getRoot(), fresh))"),
              "");
}

}  // namespace
