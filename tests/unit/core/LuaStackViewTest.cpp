/*
 * Exercises LuaStackView and ScopedLuaStackView on the state of an engine fixture. The covered
 * areas are argument checks against a letter signature, typed reads with defaults, reading a box,
 * protected calls with a traceback, traceback formatting, shallow table copies and table walks.
 * The fixture's state persists across calls within a test, so most tests clear the stack with
 * lua_settop before and after. For tracebacks, a C function writes into a static string while a
 * recursion of chosen depth is at its bottom, and the captured text is then inspected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/EngineFixture.h"

namespace {

using LuaStackViewTest = EngineTest;

TEST_F(LuaStackViewTest, VerifyArgTypesStopsAtTheFirstMismatch)
{
    struct Case {
        const char* setup;  // values pushed by a chunk that returns them
        const char* signature;
        bool ok;
    } cases[] = {
        {"return {}, 1", "TN", true},
        {"return {}", "TN", false},         // missing counts as nil
        {"return 'x'", "S.", true},         // any other letter accepts anything, even nothing
        {"return 1, 'x'", "NS", true},
        {"return '3'", "N", false},         // a numeric string is not a number
        {"return true, print", "BF", true},
        {"return nil", "?", true},
    };
    for (const Case& c : cases) {
        lua_State* state = L();
        // Clearing first makes the chunk's results land at index 1, which is where VerifyArgTypes
        // is asked to start.
        lua_settop(state, 0);
        ASSERT_EQ(luaL_loadstring(state, c.setup), 0);
        // LUA_MULTRET keeps every returned value, so the stack holds exactly what the setup chunk
        // returns.
        lua_call(state, 0, LUA_MULTRET);
        LuaStackView view(state);
        EXPECT_EQ(view.VerifyArgTypes(1, c.signature, false), c.ok) << c.setup << " / " << c.signature;
        lua_settop(state, 0);
    }
}

TEST_F(LuaStackViewTest, TypedReadsTakeOnlyTheirExactType)
{
    lua_State* state = L();
    lua_settop(state, 0);
    lua_pushnumber(state, 2.9);     // 1
    lua_pushnumber(state, -2.9);    // 2
    lua_pushnumber(state, -1);      // 3
    lua_pushstring(state, "3");     // 4
    lua_pushnumber(state, 1e300);   // 5
    lua_pushnumber(state, NAN);     // 6
    LuaStackView view(state);
    // Integer reads truncate toward zero: 2.9 gives 2 and -2.9 gives -2.
    EXPECT_EQ(view.ReadInt32(1, 7), 2);
    EXPECT_EQ(view.ReadInt32(2, 7), -2);
    // -1 read as an unsigned 32-bit value wraps to 0xFFFFFFFF.
    EXPECT_EQ(view.ReadUInt32(3, 7), 0xFFFFFFFFu);
    // ReadDouble refuses the numeric string at index 4 and returns the default 5.0, and ReadString
    // likewise refuses the number at index 1.
    EXPECT_EQ(view.ReadDouble(4, 5.0), 5.0);
    EXPECT_STREQ(view.ReadString(1, "def"), "def");
    EXPECT_STREQ(view.ReadString(4, "def"), "3");
    // Index 9 is above the top: reads without a default give zero, and reads with one give that
    // default.
    EXPECT_EQ(view.ReadInt8(9), 0);
    EXPECT_EQ(view.ReadInt16(9), 0);
    EXPECT_EQ(view.ReadUInt64(9), 0u);
    EXPECT_EQ(view.ReadInt32(9, 42), 42);
    EXPECT_EQ(view.ReadUInt16(9, 42), 42);
    // Out-of-range and NaN numbers convert without undefined behaviour.
    (void)view.ReadInt32(5, 0);
    (void)view.ReadUInt64(5);
    // NaN is expected to read as 0, not as the default 1.
    EXPECT_EQ(view.ReadInt32(6, 1), 0);
    lua_settop(state, 0);
}

TEST_F(LuaStackViewTest, ReadFloatNarrowsNumbersBeyondFloatRange)
{
    struct Case {
        double value;
        float expected;
    } cases[] = {
        {1e300, std::numeric_limits<float>::infinity()},
        {-1e300, -std::numeric_limits<float>::infinity()},
        {3.40282350e38, std::numeric_limits<float>::max()},  // above the largest float, rounds down to it
        {0.1, 0.1f},
    };
    lua_State* state = L();
    for (const Case& c : cases) {
        lua_pushnumber(state, c.value);
        EXPECT_EQ(LuaStackView(state).ReadFloat(-1, 0), c.expected) << c.value;
        lua_pop(state, 1);
    }
}

TEST_F(LuaStackViewTest, ScopedViewKeepsTheErrorOfALuaErrorPassingThrough)
{
    // The scratch strings are pushed after the view is made and lie between it and the error. The
    // test checks that pcall receives the real message while the view is unwound.
    lua_pushcfunction(L(), [](lua_State* state) -> int {
        ScopedLuaStackView view(state);
        lua_pushstring(state, "scratch");
        lua_pushstring(state, "more scratch");
        return luaL_error(state, "the real error");
    });
    lua_setglobal(L(), "fails");
    EXPECT_EQ(Run("local ok, message = pcall(fails); assert(not ok and message:find('the real error'), message)"), "");
}

TEST_F(LuaStackViewTest, ReadBox3DSwapsInvertedAxes)
{
    lua_State* state = L();
    lua_settop(state, 0);
    // The expectations fit one corner's x, y and z followed by the other corner's: x runs from 5
    // to 1 and must come back swapped.
    for (double v : {5.0, 0.0, 0.0, 1.0, 1.0, 1.0})
        lua_pushnumber(state, v);
    LuaStackView::Box3f box = LuaStackView(state).ReadBox3D(1);
    EXPECT_EQ(box.xMin, 1.0f);
    EXPECT_EQ(box.xMax, 5.0f);
    EXPECT_EQ(box.yMin, 0.0f);
    lua_settop(state, 0);
}

TEST_F(LuaStackViewTest, CallWithTracebackRestoresTheStackOnError)
{
    lua_State* state = L();
    lua_settop(state, 0);
    lua_pushstring(state, "below");
    // "below" sits under the function and its one argument, so a restored stack keeps exactly that
    // one value.
    ASSERT_EQ(luaL_loadstring(state, "local a = ... ; error('boom ' .. a)"), 0);
    lua_pushstring(state, "arg");
    LuaStackView view(state);
    // The checks below require that a failure leaves nothing of the call on the stack, error
    // message included.
    EXPECT_NE(view.CallWithTraceback(1, 0), 0);
    ASSERT_EQ(lua_gettop(state), 1);
    EXPECT_STREQ(lua_tostring(state, 1), "below");

    ASSERT_EQ(luaL_loadstring(state, "return 1, 2"), 0);
    // On success both results are kept above "below", so the top becomes 3.
    EXPECT_EQ(view.CallWithTraceback(0, 2), 0);
    EXPECT_EQ(lua_gettop(state), 3);
    lua_settop(state, 0);
}

// Counts the "\n\t" entries of a traceback taken at the bottom of a recursion
// of the given depth, and whether the elision marker appears.
std::string TracebackAtDepth(EngineTest& test, lua_State* state, int depth)
{
    // A lambda without captures cannot reach locals, so the traceback goes into a static string
    // that the helper returns.
    static std::string captured;
    lua_pushcfunction(state, [](lua_State* L) -> int {
        LuaStackView(L).FormatTraceback(0, captured);
        return 0;
    });
    lua_setglobal(state, "capture");
    // The recursive call is a statement rather than a return, so it is not a tail call and each
    // level of r keeps its own frame in the traceback.
    std::string code =
        "local function r(n) if n == 0 then capture() return end r(n - 1) return 0 end r(" +
        std::to_string(depth) + ")";
    EXPECT_EQ(test.Run(code), "");
    return captured;
}

int CountLevels(const std::string& text)
{
    int levels = 0;
    // The elision marker line also starts with "\n\t", so entries beginning with "\n\t..." are
    // left out of the count.
    for (size_t at = text.find("\n\t"); at != std::string::npos; at = text.find("\n\t", at + 1))
        if (text.compare(at, 5, "\n\t...") != 0)
            ++levels;
    return levels;
}

TEST_F(LuaStackViewTest, TracebackElidesTheMiddleOfDeepStacks)
{
    // Levels: capture, r x (n + 1) and the main chunk.
    std::string shallow = TracebackAtDepth(*this, L(), 20);  // 23 levels
    EXPECT_EQ(shallow.find("\n\t..."), std::string::npos);
    EXPECT_EQ(CountLevels(shallow), 23);
    // rfind starting at position 0 can only match at the start, so this checks that the text
    // begins with the header.
    EXPECT_EQ(shallow.rfind("stack traceback:", 0), 0u);
    EXPECT_EQ(shallow.back(), '\n');

    std::string deep = TracebackAtDepth(*this, L(), 27);  // 30 levels
    // With 30 levels the formatter elides a middle run, while the 23 levels of the shallow case
    // stay whole, and the outermost frame survives the elision.
    EXPECT_NE(deep.find("\n\t..."), std::string::npos);
    EXPECT_EQ(CountLevels(deep), 22);  // levels 0 to 11 and 20 to 29
    EXPECT_NE(deep.find("in main chunk"), std::string::npos);
}

TEST_F(LuaStackViewTest, ShallowCopyKeepsPairsAndMetatable)
{
    EXPECT_EQ(Run("src = setmetatable({1, 2, x = 'y'}, {__index = function() return 'meta' end})"), "");
    lua_State* state = L();
    lua_getglobal(state, "src");
    LuaStackView view(state);
    view.PushShallowCopy(-1);
    lua_setglobal(state, "copy");
    lua_pop(state, 1);
    // copy.missing reaches the __index function, so the copy carries the source's metatable as
    // well as its pairs.
    EXPECT_EQ(Run("assert(copy ~= src and copy[2] == 2 and copy.x == 'y' and copy.missing == 'meta')"), "");
}

TEST_F(LuaStackViewTest, TableWalkVisitsEveryEntryWithAKeyCopy)
{
    EXPECT_EQ(Run("t = {a = 1, b = 2, [3] = 3}"), "");
    lua_State* state = L();
    lua_getglobal(state, "t");
    LuaStackView view(state);
    // The returned index is passed to each NextTableEntry call, and each step leaves a key copy at
    // -2 and the value at -1, as the loop body reads them.
    int table = view.StartTableWalk(-1);
    int sum = 0, count = 0;
    while (view.NextTableEntry(table)) {
        // lua_tostring converts a number key in place, which would upset lua_next if it were done
        // on the real key rather than on a copy.
        lua_tostring(state, -2);  // converting the copy must not disturb the walk
        sum += int(lua_tonumber(state, -1));
        ++count;
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(sum, 6);
    // After the last entry only the table is left, at the index the walk started from.
    EXPECT_EQ(lua_gettop(state), table);
    lua_pop(state, 1);
}

}  // namespace
