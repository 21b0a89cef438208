/*
 * Drives the DIVAParser Lua binding from scripts run in the engine fixture. Each test starts with
 * the expression grammar tables and a two-line input written into a temporary folder, and the
 * folder's path published as the global T. The Lua chunk then loads rules, sets callbacks, loads
 * text and traverses. Run returns the script's error text, so an expected "" means every assert in
 * the chunk held.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "support/GrammarTableWriter.h"
#include "support/LogCapture.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

namespace {

class DIVAParserScriptTest : public EngineTest {
protected:
    // The base setup runs first, before any use of L().
    void SetUp() override
    {
        EngineTest::SetUp();
        std::vector<uint8_t> rules = ExpressionGrammar::Bytes();
        // The range constructor copies every byte of the tables, zero bytes included, so the file
        // holds exactly what Bytes() returned.
        temp.WriteFile("expr.cgt", std::string(rules.begin(), rules.end()));
        temp.WriteFile("input.txt", "(1 + 2)\n+ 3");
        // Scripts join file names straight onto T, so Path() is expected to end with a separator;
        // the missing-file test builds its expected paths the same way.
        lua_pushstring(L(), temp.Path().c_str());
        lua_setglobal(L(), "T");
    }
    TempDir temp;
};

TEST_F(DIVAParserScriptTest, ScriptsLoadRulesParseAndWalkWithCallbacks)
{
    // Each load replaces the tree: the walk after loadString("7") shows only the new text, and
    // after the failed "7 +" traverse calls no callback at all.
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

// A file is read once and parsed in memory: it walks as its text does. How
// long the two take side by side is measured in bench/.
TEST_F(DIVAParserScriptTest, AFileParsesLikeItsTextFromMemory)
{
    std::string text = "/* sums */ 0";
    // Appends "+1" to "+4", then at i = 5 "\n+ (5 + 1) // more\n", and so on until the text passes
    // 100000 bytes. Line breaks, groups and comments therefore recur all through it.
    for (int i = 1; text.size() < 100000; ++i)
        text += i % 5 == 0 ? "\n+ (" + std::to_string(i) + " + 1) // more\n" : "+" + std::to_string(i);
    temp.WriteFile("sums.txt", text);
    // lua_pushlstring passes the length, so the whole text reaches Lua unchanged.
    lua_pushlstring(L(), text.data(), text.size());
    lua_setglobal(L(), "TEXT");
    EXPECT_EQ(Run(R"(
        local p = DIVAParser.new()
        p:loadRules(T .. "expr.cgt")
        local events
        local function record(...) events[#events + 1] = table.concat({ ... }, " ") end
        p:setCallbacks(record, record, record)
        local function walk()
            events = {}
            p:traverse()
            return table.concat(events, "\n")
        end
        p:loadFile(T .. "sums.txt")
        local fromFile = walk()
        p:loadString(TEXT)
        local fromText = walk()
        assert(#fromFile > 100000 and fromFile == fromText)
    )"), "");
}

// Each callback gets its own arguments, ids and lines as numbers; a callback
// set to nil or left out is skipped alone.
TEST_F(DIVAParserScriptTest, CallbacksGetTheirArgumentsAndNilSkipsOnlyItsOwn)
{
    LogCapture log;
    EXPECT_EQ(Run(R"(
        local p = DIVAParser.new()
        p:loadRules(T .. "expr.cgt")
        p:loadString("\n7")
        local events
        local function describe(...)
            local parts = {}
            for i = 1, select("#", ...) do
                local v = select(i, ...)
                parts[i] = type(v) .. ":" .. tostring(v)
            end
            return table.concat(parts, " ")
        end
        local start = function(...) events[#events + 1] = "start " .. describe(...) end
        local finish = function(...) events[#events + 1] = "end " .. describe(...) end
        local term = function(...) events[#events + 1] = "term " .. describe(...) end

        events = {}
        p:setCallbacks(start, finish, term)
        p:traverse()
        local full = table.concat(events, ",")
        assert(full == "start number:0 number:2 string:Program,start number:4 number:2 string:Expr," ..
            "start number:6 number:2 string:Term,term number:10 number:2 string:7,end number:6,end number:4," ..
            "start number:2 number:2 string:End,term number:0 number:2 string:EOF,end number:2,end number:0", full)

        events = {}
        p:setCallbacks(nil, finish, term)
        p:traverse()
        local noStart = table.concat(events, ",")
        assert(noStart == "term number:10 number:2 string:7,end number:6,end number:4," ..
            "term number:0 number:2 string:EOF,end number:2,end number:0", noStart)

        events = {}
        p:setCallbacks(start)
        p:traverse()
        local onlyStart = table.concat(events, ",")
        assert(onlyStart == "start number:0 number:2 string:Program,start number:4 number:2 string:Expr," ..
            "start number:6 number:2 string:Term,start number:2 number:2 string:End", onlyStart)
    )"), "");
    // The message is streamed only when the check fails, that is when lines is not empty and
    // front() exists.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();  // no callback left out was called
}

TEST_F(DIVAParserScriptTest, MissingFilesAreReportedAndChangeNothing)
{
    // Capture starts before Run so that the script's printed reports are caught. A missing file is
    // printed to stdout and raises no Lua error.
    StdoutCapture capture;
    std::string error = Run(R"(
        local p = DIVAParser.new()
        p:loadRules(T .. "none.cgt")
        p:loadFile(T .. "none.txt")
    )");
    std::string out = capture.Finish();
    EXPECT_EQ(error, "");
    EXPECT_NE(out.find("File not found: " + temp.Path() + "none.cgt"), std::string::npos);
    EXPECT_NE(out.find("File not found: " + temp.Path() + "none.txt"), std::string::npos);
}

}  // namespace
