/*
 * Checks two script-stream helpers: the format scanner that turns a type-letter string such as
 * "u8,s16,f" into a sequence of StreamValueType values, and the LuaStackView string filters that
 * push a base64, deflated or inflated copy of stack slot 1. Scan drains a scanner until it yields
 * None, so each case compares the whole token list at once. The filter tests run in the engine
 * fixture's Lua state and check both the return value and that a refused call leaves the stack
 * height unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "divacore/ScriptableStream.h"
#include "support/DeflateFixtures.h"
#include "support/EngineFixture.h"

namespace {

using T = StreamValueType;

// Collects every type the scanner yields for format, stopping at the first None; a format with no
// complete token gives an empty vector.
std::vector<T> Scan(const char* format)
{
    std::vector<T> types;
    StreamFormatScanner scanner(format);
    // Declaring type in the for header keeps it scoped to the loop; the None that ends the loop is
    // never stored.
    for (T type; (type = scanner.Next()) != T::None;)
        types.push_back(type);
    return types;
}

TEST(StreamFormatScanner, SplitsTokensByTheScannerRule)
{
    // Commas, spaces or no separator at all give the same tokens, and a bare width such as "8" or
    // "3" counts as signed, as the "8,16,32,d" and "3" rows show.
    const struct {
        const char* format;
        std::vector<T> types;
    } cases[] = {
        {"u8,s16,f", {T::U8, T::S16, T::Float}},
        {"u8 s16 f", {T::U8, T::S16, T::Float}},
        {"u8s16f", {T::U8, T::S16, T::Float}},
        {"8,16,32,d", {T::S8, T::S16, T::S32, T::Double}},
        {"s8,x,u16", {T::S8, T::U16}},          // the x is skipped inside the next token
        {"us8,su16", {T::S8, T::U16}},           // the last sign letter counts
        {"ud,sf", {T::Double, T::Float}},        // d and f ignore the sign
        {"u1x3y", {T::U16, T::S32}},             // any character completes 16 and 32
        {"u8,,,,,u8", {T::U8, T::U8}},
        {"u1", {T::U16}},                        // the string may end where the 6 should be
        {"3", {T::S32}},
        {"u8,", {T::U8}},
        {"u8,u,u8", {T::U8, T::U8}},             // "u," carries on into the next "u8"
        {"", {}},
        {"xyz", {}},
        {"u", {}},
    };
    // Streaming the format into the failure message names the row that broke.
    for (const auto& c : cases)
        EXPECT_EQ(Scan(c.format), c.types) << c.format;
}

using LuaStringFilters = EngineTest;

// Each setup leaves slot 1 empty, holding a non-string, or holding an empty string; every filter
// must then return false and push nothing, which the stack-height check confirms.
TEST_F(LuaStringFilters, PushNothingWithoutANonEmptyString)
{
    const char* setups[] = {"return ''", "return", "return 12", "return {}"};
    for (const char* setup : setups) {
        lua_State* state = L();
        // Clearing first makes the chunk's results start at slot 1.
        lua_settop(state, 0);
        ASSERT_EQ(luaL_loadstring(state, setup), 0);
        // LUA_MULTRET keeps every returned value, so "return" leaves an empty stack and each other
        // setup leaves one value in slot 1.
        lua_call(state, 0, LUA_MULTRET);
        const int top = lua_gettop(state);
        LuaStackView view(state);
        EXPECT_FALSE(view.PushBase64Encoded()) << setup;
        EXPECT_FALSE(view.PushDeflated(9, -15)) << setup;
        EXPECT_FALSE(view.PushInflated(-15)) << setup;
        EXPECT_EQ(lua_gettop(state), top) << setup;
        lua_settop(state, 0);
    }
}

// Runs the filters in sequence on "foobar", reading slot 1 each time rather than the top: encode,
// deflate, then inflate once the deflated bytes have been moved into slot 1.
TEST_F(LuaStringFilters, ConvertArgumentOne)
{
    lua_State* state = L();
    lua_settop(state, 0);
    lua_pushstring(state, "foobar");
    LuaStackView view(state);
    ASSERT_TRUE(view.PushBase64Encoded());
    EXPECT_STREQ(lua_tostring(state, -1), "Zm9vYmFy");
    // Slot 1 still holds "foobar" here even though the base64 result sits on top, so this deflates
    // the original text.
    ASSERT_TRUE(view.PushDeflated(9, -15));
    size_t length = 0;
    const char* packed = lua_tolstring(state, -1, &length);
    std::vector<uint8_t> bytes(packed, packed + length);
    // RawInflate comes from the deflate fixtures, so this round trip does not depend on
    // PushInflated.
    EXPECT_EQ(RawInflate(bytes), (std::vector<uint8_t>{'f', 'o', 'o', 'b', 'a', 'r'}));
    // lua_replace pops the deflated string into slot 1, making it the input of PushInflated.
    lua_replace(state, 1);
    ASSERT_TRUE(view.PushInflated(-15));
    EXPECT_STREQ(lua_tostring(state, -1), "foobar");
    // Parameters zlib refuses leave nothing pushed.
    const int top = lua_gettop(state);
    // Deflate level 10 is above zlib's highest level of 9, and window bits of 3 are outside zlib's
    // 8 to 15 range.
    EXPECT_FALSE(view.PushDeflated(10, -15));
    EXPECT_FALSE(view.PushInflated(3));
    EXPECT_EQ(lua_gettop(state), top);
    lua_settop(state, 0);
}

}  // namespace
