/*
 * Tests the script-facing stream layer: the format scanner that turns a type string into value
 * types, the Lua-stack filters that push Base64, deflated or inflated copies of stack slot 1, and
 * the file, hash-writer and data-buffer objects as scripts drive them. Scanner cases go through
 * Scan, which pulls types until Next returns None. The file tests use a fixture that gives each
 * script a fresh temporary folder as the Lua global T, seeded with an empty file and a three-byte
 * text file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ScriptableStream.h"
#include "support/DeflateFixtures.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using T = StreamValueType;

// Collects the scanner's types in order until Next returns None, so a format with no recognised
// token gives an empty vector.
std::vector<T> Scan(const char* format)
{
    std::vector<T> types;
    StreamFormatScanner scanner(format);
    // Next is called once more after the last token and must return None there, or this loop would
    // not end.
    for (T type; (type = scanner.Next()) != T::None;)
        types.push_back(type);
    return types;
}

TEST(StreamFormatScanner, SplitsTokensByTheScannerRule)
{
    // Each row pairs a format with the types it must yield; the trailing comments name the scanner
    // rule an odd row pins down, e.g. "u1x3y" gives U16 then S32 because whatever follows a 1 or a
    // 3 is taken as its second digit.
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
    // The format is streamed into the failure message so that a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(Scan(c.format), c.types) << c.format;
}

using LuaStringFilters = EngineTest;

TEST_F(LuaStringFilters, PushNothingWithoutANonEmptyString)
{
    // The chunks leave an empty string, nothing, a number and a table in slot 1; none is a
    // non-empty string, so every filter must return false and leave the stack height where the
    // chunk left it.
    const char* setups[] = {"return ''", "return", "return 12", "return {}"};
    for (const char* setup : setups) {
        lua_State* state = L();
        // Clearing before each chunk makes its return values start at slot 1, the slot the filters
        // read.
        lua_settop(state, 0);
        ASSERT_EQ(luaL_loadstring(state, setup), 0);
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

// The filters read slot 1: the Base64 text is checked directly, the deflated bytes are checked by
// inflating them with the raw-deflate fixture, and then they are moved into slot 1 so PushInflated
// must give back the original text.
TEST_F(LuaStringFilters, ConvertArgumentOne)
{
    lua_State* state = L();
    lua_settop(state, 0);
    lua_pushstring(state, "foobar");
    LuaStackView view(state);
    ASSERT_TRUE(view.PushBase64Encoded());
    EXPECT_STREQ(lua_tostring(state, -1), "Zm9vYmFy");
    // Window bits of -15 select raw deflate with no zlib header or checksum, which is what
    // RawInflate expects.
    ASSERT_TRUE(view.PushDeflated(9, -15));
    size_t length = 0;
    const char* packed = lua_tolstring(state, -1, &length);
    std::vector<uint8_t> bytes(packed, packed + length);
    EXPECT_EQ(RawInflate(bytes), (std::vector<uint8_t>{'f', 'o', 'o', 'b', 'a', 'r'}));
    // lua_replace pops the deflated string into slot 1, since the filters take their input from
    // slot 1 and not from the top.
    lua_replace(state, 1);
    ASSERT_TRUE(view.PushInflated(-15));
    EXPECT_STREQ(lua_tostring(state, -1), "foobar");
    // Parameters zlib refuses leave nothing pushed.
    const int top = lua_gettop(state);
    // Level 10 lies above zlib's highest level 9, and 3 window bits lies below the range zlib
    // accepts, so both filters fail.
    EXPECT_FALSE(view.PushDeflated(10, -15));
    EXPECT_FALSE(view.PushInflated(3));
    EXPECT_EQ(lua_gettop(state), top);
    lua_settop(state, 0);
}

// Script tests over real files: T is the temporary folder's path.
class ScriptFileStreams : public EngineTest {
protected:
    void SetUp() override
    {
        // The engine must exist before a global can be set, so the base setup runs first.
        EngineTest::SetUp();
        // Scripts append file names to T directly, so the files they create land in the folder
        // that temp.ReadFile reads back.
        lua_pushstring(L(), temp.Path().c_str());
        lua_setglobal(L(), "T");
        // gtest builds a new fixture for every test, so both seed files start with this content in
        // each test.
        temp.WriteFile("empty.bin", "");
        temp.WriteFile("abc.txt", "abc");
    }

    TempDir temp;
};

// One stream object goes through a failed open, a create with missing parent folders, a reopen for
// reading and an append; the final length 13 is the 4-byte u32 and 8-byte double from writeFormat
// plus the one appended byte.
TEST_F(ScriptFileStreams, FileStreamOpensInEveryMode)
{
    EXPECT_EQ(Run(R"(
        local F = DIVAFileStream
        assert(F.APPEND == 0 and F.READ == 1 and F.READ_WRITE == 2 and F.READ_WRITE_AFFIRM == 3
               and F.READ_WRITE_NEW == 4 and F.WRITE == 5 and F.SEEK_END == 2)
        local f = F.new()
        assert(f:getCursor() == nil)
        -- a failed open still leaves a current stream that moves nothing
        assert(f:open(T .. "missing.bin") == false)
        assert(f:getCursor() == 4294967295 and f:getLength() == 0)
        local bytes, n = f:read(4)
        assert(bytes == nil and n == 0)
        assert(f:write("x") == 0)

        assert(f:open(T .. "sub/dir/data.bin", F.READ_WRITE_NEW) == true)
        assert(f:writeFormat("u32,d", 7, 0.5) == 12)
        f:close()
        assert(f:getLength() == nil)
        assert(f:open(T .. "sub/dir/data.bin"))
        local a, b, total = f:readFormat("u32,d")
        assert(a == 7 and b == 0.5 and total == 12)
        assert(f:write("no") == 0)
        assert(f:open(T .. "sub/dir/data.bin", F.APPEND))
        assert(f:write("!") == 1 and f:getLength() == 13)
        f:close()
    )"),
              "");
    // 13 = 4 (u32) + 8 (d) + 1 ("!"), so the append went to the end of the file on disk.
    EXPECT_EQ(temp.ReadFile("sub/dir/data.bin").size(), 13u);
}

// A hash writer over a READ_WRITE file stream digests the three bytes already in the file and then
// the three written through it; over a write-only stream openMD5 returns false and close gives the
// same digest as an empty file.
TEST_F(ScriptFileStreams, HashWriterDigestsFiles)
{
    EXPECT_EQ(Run(R"(
        local H = DIVAHashWriter
        local none = "d41d8cd98f00b204e9800998ecf8427e"
        assert(H.openFileMD5(T .. "missing.bin") == none)
        assert(H.openFileMD5(T .. "empty.bin") == none)
        assert(H.openFileMD5(T .. "abc.txt") == "900150983cd24fb0d6963f7d28e17f72")
        assert(select("#", H.openFileMD5(42)) == 0)

        -- over a readable file: its content, then what is appended through it
        local f = DIVAFileStream.new()
        assert(f:open(T .. "abc.txt", DIVAFileStream.READ_WRITE))
        local h = H.new()
        assert(h:openMD5(f) == true)
        assert(h:write("def") == 3)
        assert(h:close() == "e80b5017098950fc58aad83c8c14978e")
        -- a write-only file cannot be read back: refused
        assert(f:open(T .. "abc.txt", DIVAFileStream.WRITE))
        assert(h:openMD5(f) == false)
        assert(h:close() == none)
    )"),
              "");
    // The bytes written through the hash writer reached the file itself, after its original
    // content.
    EXPECT_EQ(temp.ReadFile("abc.txt"), "abcdef");
}

// Checks that binary bytes including 0 and 255 round-trip, that a failed load keeps the old
// content, that saving to the folder path fails, that deflated data survives save and load, and
// that a buffer held by an open DIVADataBufferStream refuses load but still saves.
TEST_F(ScriptFileStreams, DataBufferLoadsAndSaves)
{
    EXPECT_EQ(Run(R"(
        local b = DIVADataBuffer.new()
        b:setString("\0binary\255")
        assert(b:save(T .. "deep/er/buf.bin") == true)
        local c = DIVADataBuffer.new()
        assert(c:load(T .. "deep/er/buf.bin") == true)
        assert(c:getString() == "\0binary\255")
        assert(c:load(T .. "missing.bin") == false)
        assert(c:getString() == "\0binary\255")
        assert(c:load(T .. "empty.bin") == true and c:getSize() == 0)
        assert(b:save(T) == false)

        -- compressed on disk, restored on load
        local parts = {}
        for i = 1, 2000 do parts[i] = tostring(i) end
        local text = table.concat(parts, " ")
        b:setString(text)
        b:deflate()
        assert(b:save(T .. "packed.bin"))
        assert(c:load(T .. "packed.bin"))
        c:inflate()
        assert(c:getString() == text)

        -- while a stream holds the bytes, loading into them is refused
        local s = DIVADataBufferStream.new()
        s:open(c)
        assert(c:load(T .. "abc.txt") == false)
        assert(c:save(T .. "copy.bin") == true)
        s:close()
        assert(c:load(T .. "abc.txt") == true and c:getString() == "abc")

        -- a name that is no string is refused by the signature check
        assert(select("#", c:save(42)) == 0)
    )"),
              "");
    // The length 8 is passed explicitly because the embedded zero would otherwise end the expected
    // string at once.
    EXPECT_EQ(temp.ReadFile("deep/er/buf.bin"), std::string("\0binary\xff", 8));
}

}  // namespace
