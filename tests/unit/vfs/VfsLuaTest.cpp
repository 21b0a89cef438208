/*
 * Runs Lua scripts against the Vfs io and os libraries to check that they answer like Lua's
 * standard libraries, on real files and on files inside mounted zips. The fixture makes a Lua
 * state, opens the standard libraries and then the Vfs ones, installs the module searcher, and
 * exposes mount plus the globals TEMP, MOUNT and ZIP. Run prepends kNumberedLines so each script
 * can rebuild the text that NumberedLines wrote into the zip. It returns the error message, or an
 * empty string. VfsLoadChunk is checked on its own against the result codes and messages of Lua's
 * file loader.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "support/VfsFixture.h"
#include "data/LuaChunkLoader.h"
#include "vfs/VfsLua.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// mount(path, archive) takes an optional archive and returns true only when MountVirtualDirectory
// returns 0.
int MountFromLua(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    const char* archive = luaL_optstring(L, 2, nullptr);
    lua_pushboolean(L, VirtualFileSystem::Instance().MountVirtualDirectory(path, archive) == 0);
    return 1;
}

// The Lua file of these tests: the same text the zip's big entry holds.
const char* const kNumberedLines =
    "local function numbered(min) local t, n, size = {}, 0, 0 "
    "while size < min do n = n + 1; t[n] = 'line ' .. n .. '\\n'; size = size + #t[n] end "
    "return table.concat(t) end ";

class VfsLuaTest : public VfsTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so temp exists before its path is put into the globals.
        VfsTest::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
        OpenVfsLuaLibraries(L);
    InstallLuaSearcher(L);
        lua_register(L, "mount", MountFromLua);
        // TEMP has the trailing '/' of temp.Path() cut off, so scripts join paths as TEMP ..
        // "/name".
        SetGlobal("TEMP", temp.Path().substr(0, temp.Path().size() - 1));
        SetGlobal("MOUNT", temp / "game");
        SetGlobal("ZIP", temp / "game.zip");
    }

    void TearDown() override
    {
        lua_close(L);
        VfsTest::TearDown();
    }

    void SetGlobal(const char* name, const std::string& value)
    {
        lua_pushstring(L, value.c_str());
        lua_setglobal(L, name);
    }

    // Runs code; the error message, or "" when it ran through.
    std::string Run(const std::string& code)
    {
        // A load or runtime error leaves one message on the stack. It is popped, so the stack
        // stays balanced across calls.
        if (luaL_loadstring(L, (std::string(kNumberedLines) + code).c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            // An error value that is not a string gives "(no message)".
            std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_pop(L, 1);
            return message;
        }
        return std::string();
    }

    // The entries mix stored and deflated data. data/big.txt holds the same text that
    // numbered(50000) builds in Lua, and broken.lua does not compile.
    void WriteGameZip()
    {
        ASSERT_TRUE(ZipBuilder()
                        .Stored("scripts/util.lua", "local M = {} function M.twice(x) return 2 * x end return M")
                        .Deflated("scripts/pkg/inner.lua", "return { name = ... }")
                        .Stored("scripts/broken.lua", "return {")
                        .Deflated("data/big.txt", NumberedLines(50000))
                        .Stored("data/small.txt", "alpha\nbeta\n\ngamma")
                        .Build()
                        .WriteTo(temp / "game.zip"));
    }

    lua_State* L = nullptr;
};

TEST_F(VfsLuaTest, RequireAndReadThroughAMountedZip)
{
    WriteGameZip();
    // Seek offsets count from 0 and string.sub from 1, so byte offset 30 is text:sub(31, ...).
    // require passes the module name as ..., which is why inner.name is "pkg.inner".
    EXPECT_EQ(Run(R"lua(
        assert(mount(MOUNT, ZIP))
        package.path = MOUNT .. "/scripts/?.lua"
        assert(require("util").twice(21) == 42)
        assert(require("pkg.inner").name == "pkg.inner")
        local ok, err = pcall(require, "absent")
        assert(not ok and err:find("no file '" .. MOUNT .. "/scripts/absent.lua'", 1, true), err)
        ok, err = pcall(require, "broken")
        assert(not ok and err:find("error loading module 'broken' from file", 1, true), err)

        local text = numbered(50000)
        local f = assert(io.open(MOUNT .. "/data/big.txt", "r"))
        assert(f:seek("set", 40000) == 40000)
        assert(f:read(20) == text:sub(40001, 40020))
        assert(f:seek("cur", -39990) == 30)          -- back, out of both windows
        assert(f:read("*l") .. "\n" == text:sub(31, text:find("\n", 31, true)))
        assert(f:seek("end") == #text)
        assert(f:read("*a") == "")
        assert(f:read(1) == nil)
        f:seek("set", 0)
        assert(f:read("*a") == text)
        f:close()

        local lines = {}
        for l in io.lines(MOUNT .. "/data/small.txt") do lines[#lines + 1] = l end
        assert(table.concat(lines, "|") == "alpha|beta||gamma", table.concat(lines, "|"))
    )lua"),
              "");
}

// Zero bytes (UTF-16 text, binary data) change nothing about where lines
// end: every read gives what the same file on disk gives.
TEST_F(VfsLuaTest, LineReadsInsideZipsMatchTheSameFileOnDisk)
{
    using namespace std::string_literals;
    // Prefixes "\xff\xfe" and follows each byte with a zero byte, so "ab" becomes ff fe 'a' 0 'b'
    // 0.
    auto utf16 = [](const std::string& text) {
        std::string out = "\xff\xfe";
        for (char c : text)
            out += std::string{c, '\0'};
        return out;
    };
    std::string longUtf16 = utf16(NumberedLines(12000));
    // The files place zero bytes at line starts, inside lines and thousands of bytes into a long
    // line, so line splitting cannot treat lines as C strings.
    const std::pair<const char*, std::string> files[] = {
        {"utf16.txt", utf16("first\nsecond\r\nthird\n\nlast")},
        {"long16.txt", longUtf16},
        {"lead.txt", "\0lead\n\0\n\0\0x\nend"s},
        {"inner.txt", "a\0b\nc\0\nd"s},
        {"long.txt", std::string(3000, 'x') + std::string(1, '\0') + std::string(6000, 'y') + "\n\0z"},
    };
    ZipBuilder builder;
    // Each file goes to disk and twice into the zip, stored under s/ and deflated under d/, so the
    // script compares three copies of the same bytes.
    for (const auto& [name, bytes] : files) {
        temp.WriteFile(name, bytes);
        builder.Stored(std::string("s/") + name, bytes).Deflated(std::string("d/") + name, bytes);
    }
    ASSERT_TRUE(builder.Build().WriteTo(temp / "lines.zip"));
    // In the script, reads collects f:read("*l", 3) pairs until end of file and then all bytes
    // after offset 1. Both line reads and counted reads of each copy must equal the disk copy's
    // results.
    EXPECT_EQ(Run(R"lua(
        assert(mount(MOUNT, TEMP .. "/lines.zip"))
        local function lines(path)
            local t = {}
            for l in io.lines(path) do t[#t + 1] = l end
            return t
        end
        local function reads(path)
            local f, t = assert(io.open(path, "rb")), {}
            repeat
                local a, b = f:read("*l", 3)
                t[#t + 1] = tostring(a) .. "|" .. tostring(b)
            until a == nil
            f:seek("set", 1)
            t[#t + 1] = f:read("*a")
            f:close()
            return t
        end
        for _, name in ipairs({ "utf16.txt", "long16.txt", "lead.txt", "inner.txt", "long.txt" }) do
            local disk = TEMP .. "/" .. name
            for _, inside in ipairs({ MOUNT .. "/s/" .. name, MOUNT .. "/d/" .. name }) do
                for _, read in ipairs({ lines, reads }) do
                    local want, got = read(disk), read(inside)
                    assert(#got == #want, inside .. ": " .. #got .. " of " .. #want)
                    for i = 1, #want do assert(got[i] == want[i], inside .. " " .. i) end
                end
            end
        end
    )lua"),
              "");
}

// Counts beyond the file read to its end, as Lua's own library does; a seek
// to a NaN offset fails.
TEST_F(VfsLuaTest, HugeCountsReadToTheEndAndNaNOffsetsFail)
{
    WriteGameZip();
    temp.WriteFile("plain.txt", "alpha\nbeta\n\ngamma");
    // After "al", 15 bytes remain. Every count in the list, including NaN and -1, returns exactly
    // those 15 bytes, and the next read gives nil. A NaN seek offset returns nil plus a message
    // and leaves the position at 3.
    EXPECT_EQ(Run(R"lua(
        assert(mount(MOUNT, ZIP))
        for _, path in ipairs({ TEMP .. "/plain.txt", MOUNT .. "/data/small.txt" }) do
            for _, count in ipairs({ math.huge, 0/0, 1e20, 2^64, 2^63, -1 }) do
                local f = assert(io.open(path, "rb"))
                assert(f:read(2) == "al")
                assert(f:read(count) == "pha\nbeta\n\ngamma", path .. " " .. count)
                assert(f:read(count) == nil)
                f:close()
            end
            local f = assert(io.open(path, "rb"))
            f:read(3)
            local ok, message = f:seek("set", 0/0)
            assert(ok == nil and type(message) == "string", path)
            assert(f:seek() == 3)
            assert(f:seek("cur", 0/0) == nil and f:seek("end", 0/0) == nil)
            assert(f:read(2) == "ha")
            f:close()
        end
    )lua"),
              "");
}

TEST_F(VfsLuaTest, WritingIntoAMountFailsCleanly)
{
    WriteGameZip();
    temp.WriteFile("a.txt", "real");
    // Opening for writing in the mount returns nil, a message naming the file and a numeric code.
    // A write on a read handle fails with "Bad file descriptor" while reading goes on. remove and
    // rename fail in either direction across the mount, but succeed between disk paths.
    EXPECT_EQ(Run(R"lua(
        assert(mount(MOUNT, ZIP))
        local f, msg, code = io.open(MOUNT .. "/data/new.txt", "w")
        assert(f == nil and msg:find("new.txt", 1, true) and type(code) == "number", msg)
        assert(io.open(MOUNT .. "/data/small.txt", "a") == nil)
        assert(io.open(MOUNT .. "/data/small.txt", "r+") == nil)

        local r = assert(io.open(MOUNT .. "/data/small.txt"))
        local ok, err = r:write("x")
        assert(ok == nil and err == "Bad file descriptor", err)
        assert(r:read("*l") == "alpha")
        assert(r:setvbuf("no") == nil)
        r:close()

        ok, err = os.remove(MOUNT .. "/data/small.txt")
        assert(ok == nil and err:find("small.txt", 1, true), err)
        assert(os.rename(MOUNT .. "/data/small.txt", TEMP .. "/moved.txt") == nil)
        assert(os.rename(TEMP .. "/a.txt", MOUNT .. "/data/a.txt") == nil)
        assert(select("#", os.remove(MOUNT .. "/none")) == 3)

        assert(os.rename(TEMP .. "/a.txt", TEMP .. "/b.txt") == true)
        assert(os.remove(TEMP .. "/b.txt") == true)
        assert(os.remove(TEMP .. "/b.txt") == nil)
    )lua"),
              "");
    // Nothing was created where the mount is or as a moved copy, and b.txt is gone.
    EXPECT_FALSE(temp.Exists("game"));
    EXPECT_FALSE(temp.Exists("moved.txt"));
    EXPECT_FALSE(temp.Exists("b.txt"));
    // The zip entry still reads with its original text.
    EXPECT_EQ(ReadAll(temp / "game/data/small.txt"), "alpha\nbeta\n\ngamma");
}

TEST_F(VfsLuaTest, ReadFormatsFollowTheManual)
{
    // The file written is "  42.5\n-7 1e3 x\nlast line\n12\n", which is 29 bytes. So seek("end")
    // returns 29, and the first line read by f:read() ends at offset 7. After "last", the reads
    // "*l", "*n", "*l" give " line", 12 and the empty rest of that line.
    EXPECT_EQ(Run(R"lua(
        local path = TEMP .. "/nums.txt"
        local w = assert(io.open(path, "w"))
        assert(w:write("  42.5\n-7 1e3 x\nlast line\n", 12, "\n") == true)
        assert(w:close() == true)

        local f = assert(io.open(path))
        local a, b, c = f:read("*n", "*n", "*n")
        assert(a == 42.5 and b == -7 and c == 1000, tostring(a) .. tostring(b) .. tostring(c))
        assert(f:read("*n") == nil)                    -- stops at the x, leaves it
        assert(f:read("*l") == "x")
        assert(f:read(4) == "last")
        assert(f:read(0) == "")                        -- not at the end yet
        local rest, twelve, none = f:read("*l", "*n", "*l")
        assert(rest == " line" and twelve == 12 and none == "", tostring(none))
        assert(f:read("*l") == nil)
        assert(f:read(0) == nil)
        assert(f:read("*a") == "")
        assert(f:read("*n") == nil)
        assert(not pcall(f.read, f, "*x"))
        assert(not pcall(f.read, f, {}))
        f:close()

        f = assert(io.open(path))
        assert(f:read() == "  42.5")
        assert(f:seek() == 7)
        assert(f:seek("end") == 29)
        f:close()
    )lua"),
              "");
}

TEST_F(VfsLuaTest, LinesAndHandleStates)
{
    temp.WriteFile("l.txt", "one\ntwo\n\nthree");
    // file:lines keeps the handle open, and a closed handle raises "attempt to use a closed file".
    // An iterator made from a handle with no other reference still reads after a collection.
    EXPECT_EQ(Run(R"lua(
        local path = TEMP .. "/l.txt"
        local t = {}
        for l in io.lines(path) do t[#t + 1] = l end
        assert(table.concat(t, ",") == "one,two,,three")

        local g = assert(io.open(path))
        assert(io.type(g) == "file")
        assert(tostring(g):match("^file %(") and tostring(g) ~= "file (closed)")
        local n = 0
        for l in g:lines() do n = n + 1 end
        assert(n == 4 and io.type(g) == "file")      -- file:lines leaves the file open
        assert(g:close() == true)
        assert(io.type(g) == "closed file" and tostring(g) == "file (closed)")
        assert(io.type(42) == nil and io.type(io.stdout) == "file")
        local ok, err = pcall(g.read, g)
        assert(not ok and err:find("attempt to use a closed file", 1, true))
        ok, err = pcall(io.lines, TEMP .. "/absent.txt")
        assert(not ok and err:find("absent.txt", 1, true))
        local it = io.open(path):lines()
        collectgarbage()
        assert(it() == "one")

        local s, msg = io.stdout:close()
        assert(s == nil and msg == "cannot close standard file")
    )lua"),
              "");
}

TEST_F(VfsLuaTest, DefaultFilesTemporaryFilesAndPipes)
{
    // io.close closes the default output, so a later io.write raises until io.stdout is set again.
    // The "*n" reads over popen parse numbers from a stream that cannot seek back: "2e+x" gives 2
    // and leaves "e+x" unread.
    EXPECT_EQ(Run(R"lua(
        local path = TEMP .. "/out.txt"
        assert(io.type(io.output(path)) == "file")
        assert(io.write("a", 1.5, "\n") == true)
        assert(io.flush() == true)
        assert(io.close() == true)
        local ok, err = pcall(io.write, "x")
        assert(not ok and err:find("standard output file is closed", 1, true), err)
        io.output(io.stdout)

        io.input(path)
        assert(io.read() == "a1.5")
        assert(io.read("*l") == nil)
        for l in io.lines() do error("nothing is left") end
        io.input():close()
        io.input(io.stdin)
        assert(not pcall(io.input, TEMP .. "/absent.txt"))

        local tmp = assert(io.tmpfile())
        tmp:write("scratch")
        tmp:seek("set")
        assert(tmp:read("*a") == "scratch")
        tmp:close()

        local p = assert(io.popen("echo piped"))
        assert(p:read("*l") == "piped")
        assert(p:close() == true)

        -- numbers from a stream that cannot seek back, as standard input is
        p = assert(io.popen("printf ' 12 34.5e1x'"))
        local a, b = p:read("*n", "*n")
        assert(a == 12 and b == 345 and p:read(1) == "x", tostring(a) .. " " .. tostring(b))
        p:close()
        p = assert(io.popen("printf '2e+x'"))
        assert(p:read("*n") == 2 and p:read("*a") == "e+x")
        p:close()
    )lua"),
              "");
}

TEST_F(VfsLuaTest, ChunkLoaderKeepsLuaFileLoaderContract)
{
    WriteGameZip();
    temp.WriteFile("script.lua", "#!/usr/bin/env lua\nerror('on line two')");
    temp.WriteFile("syntax.lua", "return (");
    ASSERT_EQ(Run("assert(mount(MOUNT, ZIP))"), "");

    const std::string script = temp / "script.lua";
    // A successful load leaves the compiled function on the stack, and running it raises the error
    // from line two.
    ASSERT_EQ(VfsLoadChunk(L, script.c_str()), 0);
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_EQ(std::string(lua_tostring(L, -1)), script + ":2: on line two");  // the '#' line still counts
    lua_pop(L, 1);

    // The top is saved to check that each failed load pushes exactly one message, which is popped
    // below.
    const int top = lua_gettop(L);
    EXPECT_EQ(VfsLoadChunk(L, (temp / "absent.lua").c_str()), LUA_ERRFILE);
    // The message has the "cannot open <path>: <reason>" form of Lua's file loader.
    EXPECT_EQ(std::string(lua_tostring(L, -1)), "cannot open " + (temp / "absent.lua") + ": No such file or directory");
    lua_pop(L, 1);
    EXPECT_EQ(VfsLoadChunk(L, (temp / "syntax.lua").c_str()), LUA_ERRSYNTAX);
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), top);

    // A script inside the mounted zip loads through the same call.
    ASSERT_EQ(VfsLoadChunk(L, (temp / "game/scripts/util.lua").c_str()), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 1);

    // A precompiled chunk, from the disk and from an archive entry (which is
    // reopened for binary reading like a real file).
    ASSERT_EQ(Run(R"lua(
        local f = assert(io.open(TEMP .. "/dumped.luac", "wb"))
        f:write("#!skip\n", string.dump(function() return 6 * 7 end))
        f:close()
    )lua"),
              "");
    // The binary chunk loads even though a '#' line comes before it.
    ASSERT_EQ(VfsLoadChunk(L, (temp / "dumped.luac").c_str()), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 42);
    lua_pop(L, 1);

    const std::string dumped = temp.ReadFile("dumped.luac");
    // The same bytes are stored in a zip entry mounted at temp/bin and must load the same way.
    ASSERT_TRUE(ZipBuilder().Stored("d.luac", dumped).Build().WriteTo(temp / "bin.zip"));
    ASSERT_EQ(VirtualFileSystem::Instance().MountVirtualDirectory((temp / "bin").c_str(), (temp / "bin.zip").c_str()), 0);
    ASSERT_EQ(VfsLoadChunk(L, (temp / "bin/d.luac").c_str()), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 42);
    lua_pop(L, 1);
}

}  // namespace
