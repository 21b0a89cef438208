/*
 * Runs, through REZRunScript on the EngineTest fixture, a script that sets a global and then
 * raises an error, and a path that does not exist, checking both return values, the printed error
 * with its traceback and the missing-file notice.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

using RunScriptTest = EngineTest;

TEST_F(RunScriptTest, ReportsFailuresAndMissingFiles)
{
    // The script lives in gtest's temporary folder and is removed once both runs are done.
    std::string path = ::testing::TempDir() + "failing_script.lua";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("ranBefore = true\nerror('scripted failure')\n", file);
    std::fclose(file);

    StdoutCapture capture;
    bool ran = REZRunScript(path.c_str());
    bool missing = REZRunScript("no/such/script.lua");
    std::string out = capture.Finish();
    std::remove(path.c_str());

    EXPECT_TRUE(ran);  // found, compiled and called, whatever the chunk did
    EXPECT_FALSE(missing);
    EXPECT_NE(out.find("scripted failure"), std::string::npos);
    EXPECT_NE(out.find("stack traceback:"), std::string::npos);
    EXPECT_NE(out.find("-- REZRunScript( 'no/such/script.lua' ) doesn't exist"), std::string::npos);
    // The global set before the error is still visible to later Lua code, so the chunk ran up to
    // the error.
    EXPECT_EQ(Run("assert(ranBefore)"), "");
}

}  // namespace
