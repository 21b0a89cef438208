/*
 * Runs the sample script classes DIVAFoo and DIVAFooMgr through Lua. Their instance, class and
 * singleton methods print one fixed line whatever extra arguments they get. A wrong self argument
 * prints a logged mismatch or bad-cast report instead of the line, and switching type checking off
 * skips only the signature check. The methods return no values, and LuaStackView::GetObject finds
 * native objects through their type records. Output captures standard output around a chunk and
 * fails the test if the chunk raises.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/DIVAFoo.h"
#include "core/DIVAFooMgr.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

class SampleClassesTest : public EngineTest {
public:
    // Standard output of a chunk, which must run without error.
    std::string Output(const std::string& code)
    {
        // The capture starts before the chunk runs, so logged argument errors land in the output
        // alongside printed lines.
        StdoutCapture capture;
        std::string error = Run(code);
        std::string output = capture.Finish();
        EXPECT_EQ(error, "") << code;
        return output;
    }
};

TEST_F(SampleClassesTest, MethodsPrintTheirLines)
{
    struct Case {
        const char* code;
        const char* output;
    } cases[] = {
        {"DIVAFoo.new():instanceHello()", "DIVAFoo instance foo!\n"},
        {"DIVAFoo.new():instanceHello(1, 'extra')", "DIVAFoo instance foo!\n"},
        {"DIVAFoo.classHello()", "DIVAFoo class foo!\n"},
        {"DIVAFoo.classHello(1, {}, 'x')", "DIVAFoo class foo!\n"},
        {"DIVAFooMgr.singletonHello()", "DIVAFooMgr singleton foo!\n"},
        {"DIVAFooMgr:singletonHello()", "DIVAFooMgr singleton foo!\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Output(c.code), c.output) << c.code;
}

// Passing 42 where self belongs prints a report that opens with a rule of 64 dashes, names the
// position and both types, and ends in a traceback. The chunk itself still succeeds, and the
// method body never runs.
TEST_F(SampleClassesTest, AWrongArgumentLogsTheMismatchAndPrintsNothing)
{
    std::string output = Output("local foo = DIVAFoo.new(); foo.instanceHello(42)");
    EXPECT_EQ(output.rfind(std::string(64, '-') + "\n"
                           "Param type mismatch at position 1: expected a 'userdata' but got a 'number'\n"
                           "stack traceback:",
                           0),
              0u)
        << output;
    EXPECT_EQ(output.find("foo!"), std::string::npos);

    output = Output("DIVAFoo.new().instanceHello()");
    EXPECT_NE(output.find("expected a 'userdata' but got a 'nil'"), std::string::npos) << output;

    // Another class's object passes the signature but fails the cast.
    output = Output("DIVAFoo.new().instanceHello(DIVALogMgr)");
    EXPECT_NE(output.find("Bad cast at position 1: unexpected 'DIVALogMgr'"), std::string::npos) << output;
    EXPECT_EQ(output.find("foo!"), std::string::npos);
}

TEST_F(SampleClassesTest, TypeCheckingOffSkipsTheSignatureOnly)
{
    // With checking off, the number is not reported and the method does not print either. The bad
    // cast below is still reported because the cast check stays on, and the setting carries over
    // into the next chunk.
    EXPECT_EQ(Output("DIVALogMgr.setTypeCheckLuaParams(false); DIVAFoo.new().instanceHello(42)"), "");
    std::string output = Output("DIVAFoo.new().instanceHello(DIVALogMgr)");
    EXPECT_NE(output.find("Bad cast at position 1"), std::string::npos) << output;
}

TEST_F(SampleClassesTest, InstanceMethodsReturnNothing)
{
    // select('#', ...) counts returned values, which stays 0 even when the call fails its argument
    // check.
    Output("local foo = DIVAFoo.new()\n"
           "assert(select('#', foo:instanceHello()) == 0)\n"
           "assert(select('#', foo.instanceHello(42)) == 0)\n"
           "assert(select('#', DIVAFoo.classHello()) == 0)\n"
           "assert(select('#', DIVAFooMgr.singletonHello()) == 0)\n");
}

TEST_F(SampleClassesTest, NativeFetchCastsThroughTheTypeRecord)
{
    ASSERT_EQ(Run("sample = DIVAFoo.new()"), "");
    lua_State* state = L();
    lua_getglobal(state, "sample");
    lua_getglobal(state, "DIVAFooMgr");
    LuaStackView view(state);
    DIVAFoo* foo = view.GetObject<DIVAFoo>(-2);
    ASSERT_NE(foo, nullptr);
    EXPECT_STREQ(foo->ClassName(), "DIVAFoo");
    // Fetching a DIVAFooMgr from the manager global yields the registry's own singleton. Asking
    // for a DIVAFoo from that same value, with the second argument false, yields null.
    EXPECT_EQ(view.GetObject<DIVAFooMgr>(-1), Registry<DIVAFooMgr>());
    EXPECT_EQ(view.GetObject<DIVAFoo>(-1, false), nullptr);
    lua_pop(state, 2);
}

}  // namespace
