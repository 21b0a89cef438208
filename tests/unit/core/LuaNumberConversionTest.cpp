/*
 * Checks how the linked Lua library turns text into numbers, through tonumber, arithmetic
 * coercion, the C API and the lexer. A fixture opens a fresh state with the standard libraries for
 * each test. ToNumber and Evaluate both leave the stack as they found it, so many cases can run in
 * a loop against one state. Accepted texts are paired with the exact double they must produce,
 * while refused texts only need tonumber to give back a non-number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <lua.hpp>

// Every case goes through Lua rather than calling the conversion directly, so
// a build that links the archive's own conversion fails here.

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

class LuaNumberConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
    }
    void TearDown() override { lua_close(L); }

    // tonumber(text): true and the value when Lua reads a number.
    bool ToNumber(const std::string& text, double* value)
    {
        // tonumber is looked up as a global, so luaL_openlibs in SetUp must have run first.
        lua_getglobal(L, "tonumber");
        lua_pushlstring(L, text.data(), text.size());
        lua_call(L, 1, 1);
        // The type is checked before lua_tonumber because a failed read also gives 0, which could
        // not be told apart from a real zero.
        bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
        *value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return isNumber;
    }

    // Runs "return <expression>" and returns its number result.
    double Evaluate(const char* expression)
    {
        std::string chunk = std::string("return ") + expression;
        // On a load or run error the message sits on top and is streamed into the failure, and the
        // pop below then removes the message instead of a result.
        EXPECT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
        double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }

    lua_State* L = nullptr;
};

struct Accepted {
    const char* text;
    double value;
};

TEST_F(LuaNumberConversion, ReadsDecimalHexAndInfinityTexts)
{
    // 0x100000000 stays 2^32, so hex text is not cut to 32 bits, and every "#INF" or "#IND"
    // spelling, in either case and with an optional sign, is expected to read as a signed
    // infinity.
    const Accepted cases[] = {
        {"0", 0},
        {"42", 42},
        {"-7.5", -7.5},
        {"+3", 3},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"2.5E-2", 0.025},
        {"1e400", kInf},
        {"  12  ", 12},
        {"\t\n12\r\v\f", 12},
        {"0x10", 16},
        {"0XfF", 255},
        {"-0x10", -16},
        {" 0x1F ", 31},
        {"0x100000000", 4294967296.0},
        {"1.#INF", kInf},
        {"1.#inf", kInf},
        {"1.#Ind", kInf},
        {"1.#IND", kInf},
        {" 1.#INF\t", kInf},
        {"+1.#INF", kInf},
        {"-1.#INF", -kInf},
        {"-1.#ind", -kInf},
    };
    for (const Accepted& c : cases) {
        double v = 0;
        ASSERT_TRUE(ToNumber(c.text, &v)) << '"' << c.text << '"';
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
}

TEST_F(LuaNumberConversion, RefusesPartialAndForeignTexts)
{
    // Each of these must make tonumber return nil: lone signs or dots, unfinished exponents, bare
    // hex prefixes, trailing text, "#QNAN", near misses of "#INF", C99 inf and nan words, hex
    // floats and comma decimals.
    const char* const cases[] = {
        "", "   ", "-", "+", ".", "e5", "1e", "1e+", "1.5e-", "0x", "0xg", "-0x", "12abc", "1 2",
        "- 1", "1.#QNAN", "-1.#QNAN", "1.#INF00", "1.#IN", "2.#INF", "1#INF", "1.#INFX",
        "inf", "-inf", "nan", "infinity", "0x1p4", "0x1.8", "1,5",
    };
    for (const char* text : cases) {
        double v = 0;
        EXPECT_FALSE(ToNumber(text, &v)) << '"' << text << "\" read as " << v;
    }
}

TEST_F(LuaNumberConversion, CoercesStringsInArithmeticAndTheCApi)
{
    EXPECT_EQ(Evaluate("\"1.#ind\" + 0"), kInf);
    EXPECT_EQ(Evaluate("(\"1.#ind\" + 0) == math.huge and 1 or 0"), 1);
    EXPECT_EQ(Evaluate("\"-1.#INF\" * 2"), -kInf);
    EXPECT_EQ(Evaluate("\" 0x10 \" + 1"), 17);
    EXPECT_EQ(Evaluate("\"2.5\" * \"4\""), 10);

    // A string that fails conversion makes arithmetic raise an error, so the value popped here is
    // the error message.
    EXPECT_NE(luaL_dostring(L, "return \"1.#QNAN\" + 0"), 0);
    lua_pop(L, 1);

    lua_pushstring(L, "1.#INF");
    EXPECT_TRUE(lua_isnumber(L, -1));
    EXPECT_EQ(lua_tonumber(L, -1), kInf);
    lua_pushstring(L, "1e");
    EXPECT_FALSE(lua_isnumber(L, -1));
    // lua_tonumber reports 0 for text that is not a number.
    EXPECT_EQ(lua_tonumber(L, -1), 0);
    lua_pop(L, 2);
}

TEST_F(LuaNumberConversion, LexerKeepsNumericLiterals)
{
    EXPECT_EQ(Evaluate("0x20 + 1.5e1 + .25"), 47.25);
    // An unfinished exponent in source code is a lexer error at load time, not a nil from a failed
    // conversion.
    EXPECT_NE(luaL_dostring(L, "return 1e"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("malformed number"), std::string::npos);
    lua_pop(L, 1);
}

} // namespace
