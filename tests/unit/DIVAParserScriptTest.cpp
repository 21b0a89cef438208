/*
 * Runs Lua scripts against DIVAParser. SetUp writes the expression grammar tables and a two-line
 * input into a temporary folder and hands the folder's path to scripts as the global T. The
 * scripts check that a walk calls the callbacks from a start to a final end with terminal text and
 * line, that loadString replaces the tree, and that a syntax error leaves nothing to walk; missing
 * files are printed to stdout without raising a Lua error.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "support/GrammarTableWriter.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

namespace {

class DIVAParserScriptTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, since L() needs the engine's state.
        EngineTest::SetUp();
        std::vector<uint8_t> rules = ExpressionGrammar::Bytes();
        temp.WriteFile("expr.cgt", std::string(rules.begin(), rules.end()));
        temp.WriteFile("input.txt", "(1 + 2)\n+ 3");
        lua_pushstring(L(), temp.Path().c_str());
        lua_setglobal(L(), "T");
    }
    TempDir temp;
};

TEST_F(DIVAParserScriptTest, ScriptsLoadRulesParseAndWalkWithCallbacks)
{
    // Run returns error text, so "" means the script finished with every assert holding.
    EXPECT_EQ(Run(R"(
        local p = DIVAParser.new()
        p:loadRules(T .. "expr.cgt")
        local events = {}
        p:setCallbacks(
            function(id, line, name) events[#events + 1] = "start " .. name end,
            function(id) events[#events + 1] = "end" end,
            function(id, line, text) events[#events + 1] = "term " .. text .. "@" .. line end)
        p:loadFile(T .. "input.txt")
        p:traverse()
        local walk = table.concat(events, ",")
        assert(walk:find("term (@1", 1, true) and walk:find("term 3@2", 1, true), walk)
        assert(events[1]:match("^start ") and events[#events] == "end", walk)

        events = {}
        p:loadString("7")
        p:traverse()
        assert(table.concat(events, ","):find("term 7@1"))

        events = {}
        p:loadString("7 +")   -- a syntax error leaves no tree
        p:traverse()
        assert(#events == 0)
    )"), "");
}

TEST_F(DIVAParserScriptTest, MissingFilesAreReportedAndChangeNothing)
{
    // Capture starts before Run so the messages printed during the script are caught.
    StdoutCapture capture;
    std::string error = Run(R"(
        local p = DIVAParser.new()
        p:loadRules(T .. "none.cgt")
        p:loadFile(T .. "none.txt")
    )");
    std::string out = capture.Finish();
    EXPECT_EQ(error, "");
    // The message carries the full path as passed, temporary folder included.
    EXPECT_NE(out.find("File not found: " + temp.Path() + "none.cgt"), std::string::npos);
    EXPECT_NE(out.find("File not found: " + temp.Path() + "none.txt"), std::string::npos);
}

}  // namespace
