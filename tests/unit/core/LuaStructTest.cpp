/*
 * Tests the struct library that luaopen_struct installs: struct.size, struct.pack and
 * struct.unpack, all driven by format strings. The fixture runs chunks with luaL_dostring and
 * returns "" on success, leaving the results from index 1, or the error text on failure. Number
 * reads the first result as a number and Hex as lower-case hex of its bytes. The cases cover
 * sizes, byte order, alignment, round trips, start offsets, error messages and data large enough
 * to pass through the pack buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/LuaStruct.h"

namespace {

class LuaStruct : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        // The library is opened directly rather than through require, and the first test checks
        // that this still sets the global and the package.loaded entry.
        luaopen_struct(L);
        // This clears whatever the opener left behind, so tests start from an empty stack.
        lua_settop(L, 0);
    }
    void TearDown() override { lua_close(L); }

    // Runs chunk; "" on success (results left on the stack), else the error.
    std::string Run(const std::string& chunk)
    {
        // Clearing first puts the chunk's first result at index 1, where Number and Hex read it.
        lua_settop(L, 0);
        if (luaL_dostring(L, chunk.c_str()) == 0)
            return "";
        std::string message = lua_tostring(L, -1);
        lua_settop(L, 0);
        // An error with empty text is mapped to a marker, because "" here means success.
        return message.empty() ? "(empty error)" : message;
    }

    double Number(const std::string& expression)
    {
        EXPECT_EQ(Run("return " + expression), "") << expression;
        // Index 1 holds the first result because Run cleared the stack before running.
        return lua_tonumber(L, 1);
    }

    // The bytes of "return <expression>" as lower-case hex.
    std::string Hex(const std::string& expression)
    {
        std::string error = Run("return " + expression);
        // The error text is returned in place of hex, so a failed comparison shows the message.
        if (!error.empty())
            return error;
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 1, &length);
        std::string hex;
        for (size_t i = 0; i < length; ++i) {
            static const char kDigits[] = "0123456789abcdef";
            // The byte is cast to unsigned char before shifting, so bytes above 0x7f never index
            // with a negative value, and the high nibble comes first: 0xfe gives "fe".
            hex += kDigits[static_cast<unsigned char>(bytes[i]) >> 4];
            hex += kDigits[static_cast<unsigned char>(bytes[i]) & 15];
        }
        return hex;
    }

    lua_State* L = nullptr;
};

TEST_F(LuaStruct, IsRegisteredAsGlobalAndModule)
{
    EXPECT_EQ(Run("assert(type(struct) == 'table')\n"
                  "assert(package.loaded.struct == struct)\n"
                  "assert(require('struct') == struct)\n"
                  "assert(struct.pack and struct.unpack and struct.size)"),
              "");
}

TEST_F(LuaStruct, SizesKeepTheTargetLayout)
{
    // Without "!" items pack back to back, so "bi" is 1 + 4 = 5 and "bd" is 9. "!bd" puts the
    // double at offset 8, for 16, and "!4bd" caps alignment at 4, for 12. "!8bhbibd" places b, h,
    // b, i, b and d at 0, 2, 4, 8, 12 and 16, for 24, and "b!i" shows that "!" takes effect
    // partway through a format.
    const struct {
        const char* format;
        double size;
    } cases[] = {
        {"", 0},        {"b", 1},       {"B", 1},        {"h", 2},       {"H", 2},
        {"l", 4},       {"L", 4},       {"T", 4},        {"i", 4},       {"I", 4},
        {"i1", 1},      {"I3", 3},      {"i8", 8},       {"f", 4},       {"d", 8},
        {"x", 1},       {"c", 1},       {"c7", 7},       {"< > = ", 0},  {"bi", 5},
        {"bd", 9},      {"!bi", 8},     {"!bd", 16},     {"!4bd", 12},   {"!2bi", 6},
        {"!1bi", 5},    {"!bh", 4},     {"!bc3i", 8},    {"b!i", 8},     {"!8bhbibd", 24},
        {"!xxxxxxxxf", 12}, {"i3i5i7", 15},
    };
    // Sizes come back as Lua numbers, so they are compared as doubles.
    for (const auto& c : cases)
        EXPECT_EQ(Number(std::string("struct.size('") + c.format + "')"), c.size) << c.format;
}

TEST_F(LuaStruct, PacksBytesInTheRequestedOrder)
{
    // On the host these cases expect, "=" packs like "<", and fractional values truncate toward
    // zero: -1.9 becomes ff and 7.9 becomes 07. "I" takes -1 and "i" takes 0xffffffff, both as
    // ffffffff. "s" appends a zero byte, "c3" keeps only three bytes, "c0" alone takes the whole
    // string, and "!<bi" pads the byte to offset 4.
    const struct {
        const char* call;
        const char* hex;
    } cases[] = {
        {"'<i', 0x01020304", "04030201"},
        {"'>i', 0x01020304", "01020304"},
        {"'=i', 0x01020304", "04030201"},
        {"'<h', -2", "feff"},
        {"'>H', 0xfffe", "fffe"},
        {"'<I3', 0x010203", "030201"},
        {"'>i3', -2", "fffffe"},
        {"'<i8', -2", "feffffffffffffff"},
        {"'>I8', 2^63", "8000000000000000"},
        {"'<I', -1", "ffffffff"},
        {"'<i', 0xffffffff", "ffffffff"},
        {"'<b', -1.9", "ff"},
        {"'<L', 7.9", "07000000"},
        {"'<T', 0x12345678", "78563412"},
        {"'>d', 1", "3ff0000000000000"},
        {"'<d', -2", "00000000000000c0"},
        {"'<f', 1", "0000803f"},
        {"'>f', -0.5", "bf000000"},
        {"'!<bi', 1, 2", "0100000002000000"},
        {"'!<bh', 1, 2", "01000200"},
        {"'<bi', 1, 2", "0102000000"},
        {"'bxb', 1, 2", "010002"},
        {"'s', 'ab'", "616200"},
        {"'c3', 'abcdef'", "616263"},
        {"'c0', 'xyz'", "78797a"},
        {"'>Bc0', 3, 'abc'", "03616263"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(std::string("struct.pack(") + c.call + ")"), c.hex) << c.call;
}

TEST_F(LuaStruct, RoundTripsEveryLetterInBothOrders)
{
    // Each value is packed and unpacked with the same format and must come back equal. The next
    // position must be one past the data, and for fixed-size formats the data must be as long as
    // struct.size says. The values are ones a double holds exactly, such as 2^53 + 2, and "c4"
    // carries an embedded zero.
    const struct {
        const char* format;
        const char* value;
    } cases[] = {
        {"b", "-128"},         {"b", "127"},          {"B", "255"},           {"h", "-32768"},
        {"H", "65535"},        {"l", "-2^31"},        {"L", "2^32 - 1"},      {"T", "2^32 - 1"},
        {"i", "-2^31"},        {"I", "2^32 - 1"},     {"i1", "-1"},           {"I2", "40000"},
        {"i3", "-2^23"},       {"I5", "2^40 - 1"},    {"i7", "-2^55"},        {"i8", "-2^53"},
        {"I8", "2^53 + 2"},    {"f", "0.5"},          {"f", "-math.huge"},       {"d", "math.pi"},
        {"d", "-1e300"},       {"d", "math.huge"},    {"c", "'z'"},           {"c4", "'a\\0bc'"},
        {"s", "'hello'"},      {"s", "''"},
    };
    // Odd integer sizes cannot take an alignment above 2.
    for (const char* order : {"<", ">", "=!2"}) {
        // Every case runs under each order prefix, and "=!2" pairs native order with alignment 2.
        for (const auto& c : cases) {
            std::string format = std::string(order) + c.format;
            // The value is spliced into the chunk as Lua source, so each case's value is an
            // expression evaluated by Lua.
            std::string chunk = "local f, v = '" + format + "', " + c.value + "\n"
                                "local s = struct.pack(f, v)\n"
                                "local u, next = struct.unpack(f, s)\n"
                                "assert(u == v, 'value ' .. tostring(u))\n"
                                "assert(next == #s + 1, 'next ' .. next)\n"
                                "assert(f:find('s') or #s == struct.size(f), 'size')";
            // f:find('s') exempts counted-string formats from the size check, because struct.size
            // refuses them.
            EXPECT_EQ(Run(chunk), "") << format << " " << c.value;
        }
    }
}

TEST_F(LuaStruct, UnpacksSeveralValuesAndCountedStrings)
{
    // One format mixes alignment, big-endian order, a zero-terminated string and a "c0" whose
    // length comes from the preceding B value 4.
    ASSERT_EQ(Run("return struct.unpack('!>bid s Bc0 x c2', "
                  "struct.pack('!>bid s Bc0 x c2', -3, 70000, 0.25, 'name', 4, 'data', 'ok'))"),
              "");
    // unpack returns its values followed by the next position, so six values and the position make
    // seven.
    ASSERT_EQ(lua_gettop(L), 7);  // the 'c0' count is consumed, not returned
    EXPECT_EQ(lua_tonumber(L, 1), -3);
    EXPECT_EQ(lua_tonumber(L, 2), 70000);
    EXPECT_EQ(lua_tonumber(L, 3), 0.25);
    EXPECT_STREQ(lua_tostring(L, 4), "name");
    EXPECT_STREQ(lua_tostring(L, 5), "data");
    EXPECT_STREQ(lua_tostring(L, 6), "ok");
    // 1 + 3 pad + 4 + 8 + 5 + 1 + 4 + 1 + 2 bytes
    EXPECT_EQ(lua_tonumber(L, 7), 30);
}

TEST_F(LuaStruct, UnpacksFromAStartPosition)
{
    // Twelve bytes, addressed with 1-based positions as Lua strings are.
    const std::string data = "local data = '\\1\\2\\3\\4\\5\\0\\0\\0\\9\\0\\0\\0'\n";
    EXPECT_EQ(Run(data + "local v, n = struct.unpack('B', data, 3)\n"
                         "assert(v == 3 and n == 4)"),
              "");
    // "<H" at position 4 reads bytes 4 and 5 little-endian, giving 0x0504, and the next position
    // is 6.
    EXPECT_EQ(Run(data + "local v, n = struct.unpack('<H', data, 4)\n"
                         "assert(v == 0x0504 and n == 6)"),
              "");
    // Alignment counts from the start of the data, not from the position.
    EXPECT_EQ(Run(data + "local v, n = struct.unpack('!<i', data, 6)\n"
                         "assert(v == 9 and n == 13)"),
              "");
    // An empty format reads nothing and returns only the position, here one past the twelve bytes.
    EXPECT_EQ(Run(data + "local n = struct.unpack('', data, 13)\n"
                         "assert(n == 13)"),
              "");
    // A fractional position is truncated, so 2.5 reads from byte 2.
    EXPECT_EQ(Run(data + "local v, n = struct.unpack('B', data, 2.5)\n"
                         "assert(v == 2 and n == 3)"),
              "");
}

TEST_F(LuaStruct, ReportsBadFormatsShortDataAndBadValues)
{
    // Each call must fail with an error containing the listed text. The cases cover short data,
    // start positions outside the data (including NaN and -2^63), unknown or zero format bytes,
    // integer sizes outside 1 to 8, alignments that are not powers of 2, sizes of variable
    // formats, values outside a format's range, missing or mistyped arguments, and strings that
    // are too short or contain zeros.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"unpack('i', 'abc')", "data string too short"},
        {"unpack('<I', 'abcd', 2)", "data string too short"},
        {"unpack('!bi', 'abcde')", "data string too short"},
        {"unpack('s', 'abc')", "unfinished string in data"},
        {"unpack('Bc0', '\\5abc')", "data string too short"},
        {"unpack('c0', 'abc')", "format 'c0' needs a previous size"},
        {"unpack('c3c0', 'abcdef')", "format 'c0' needs a previous size"},
        {"unpack('bc0', '\\255abc')", "bad size"},
        {"unpack('B', 'abc', 0)", "offset out of range"},
        {"unpack('B', 'abc', 5)", "offset out of range"},
        {"unpack('B', 'abc', 0/0)", "offset out of range"},
        {"unpack('B', 'abc', -2^63)", "offset out of range"},
        {"pack('z', 1)", "invalid format option 'z'"},
        {"size('i 3')", "invalid format option '3'"},
        {"pack('i\\0', 1)", "invalid format byte 0"},
        {"size('\\200')", "invalid format byte 200"},
        {"size('i9')", "integral size 9 out of limits [1,8]"},
        {"size('I0')", "integral size 0 out of limits [1,8]"},
        {"size('i99999999999')", "number too large in format"},
        {"size('!3i')", "alignment 3 is not a power of 2"},
        {"size('!0i')", "alignment 0 is not a power of 2"},
        {"size('!i3')", "cannot align a 3-byte integer"},
        {"size('s')", "no fixed size"},
        {"size('bc0')", "no fixed size"},
        {"pack('B', 256)", "value out of range for format 'B'"},
        {"pack('b', -129)", "value out of range"},
        {"pack('I', 2^32)", "value out of range"},
        {"pack('i2', -32769)", "value out of range for format 'i2'"},
        {"pack('i8', 2^64)", "value out of range"},
        {"pack('i8', -2^63 - 2048)", "value out of range"},
        {"pack('i', 0/0)", "value out of range"},
        {"pack('i', math.huge)", "value out of range"},
        {"pack('L', -math.huge)", "value out of range"},
        {"pack('i')", "value expected by the format"},
        {"pack('bb', 1)", "bad argument #3"},
        {"pack('i', 'x')", "number expected"},
        {"pack('d', {})", "number expected"},
        {"pack('c5', 'abc')", "string too short"},
        {"pack('s', 'a\\0b')", "string contains zeros"},
        {"pack('s', nil)", "string expected"},
        // Past the buffer's first flush the arguments must still be counted.
        {"pack('c9000i', string.rep('1', 9000))", "value expected by the format"},
    };
    // Only a substring is matched, so any location prefix that Lua adds to the message does not
    // matter.
    for (const auto& c : cases) {
        std::string error = Run(std::string("return struct.") + c.call);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << " gave \"" << error << '"';
    }
}

TEST_F(LuaStruct, NarrowsDoublesToFloatLikeIeeeRounding)
{
    // Packing as "f" narrows a double: 1e300 becomes infinity, 3.4028235e38 stays finite, NaN
    // stays NaN, and 0.1 loses precision, so it comes back different.
    EXPECT_EQ(Run("assert(struct.unpack('f', struct.pack('f', 1e300)) == math.huge)\n"
                  "assert(struct.unpack('f', struct.pack('f', -1e300)) == -math.huge)\n"
                  "local big = struct.unpack('f', struct.pack('f', 3.4028235e38))\n"
                  "assert(big > 3.40282e38 and big < math.huge)\n"
                  "local nan = struct.unpack('f', struct.pack('f', 0/0))\n"
                  "assert(nan ~= nan)\n"
                  "assert(struct.unpack('f', struct.pack('f', 0.1)) ~= 0.1)"),
              "");
}

TEST_F(LuaStruct, PacksLongDataThroughTheBuffer)
{
    // string.rep makes 32000 bytes, so the packed length is 32000 + 4 + 32000 + 1 for the zero
    // after "s". Unpacking takes the first string back with an explicit c32000.
    EXPECT_EQ(Run("local s = string.rep('abcdefgh', 4000)\n"
                  "local p = struct.pack('<c0 i s', s, 7, s)\n"
                  "assert(#p == #s + 4 + #s + 1)\n"
                  "local v, t, u, n = struct.unpack('<c32000 i s', p)\n"
                  "assert(v == s and t == 7 and u == s and n == #p + 1)"),
              "");
}

} // namespace
