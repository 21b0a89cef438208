/*
 * Tests DIVAEnvironment's digest check, its Lua fields and listener calls, and the GUID text
 * helpers, using an engine fixture that owns a Lua state. The digest tests build "hashes.dat" in a
 * temporary folder from records made of a little-endian 32-bit name length, the name and a raw
 * 16-byte MD5. They point the virtual file system's working directory at that folder, capture
 * stdout and look for expected log lines in order. The listener tests install a Lua callback that
 * appends to a global table, then read the table back as one semicolon-joined string.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdint>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/DIVAEnvironment.h"
#include "rez/REZ.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "util/Guid.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// Returns the 16 raw digest bytes rather than hex text, because each record stores the binary
// digest; the reported size is ignored.
std::string Md5Of(const std::string& bytes)
{
    unsigned char digest[16];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    return std::string(reinterpret_cast<char*>(digest), 16);
}

// Encodes little-endian: byte i holds bits 8i to 8i+7, so U32(5) gives 05 00 00 00 and
// U32(0xFFFFFFF0) begins with F0.
std::string U32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// One record of "hashes.dat": length, name, digest.
std::string HashRecord(const std::string& name, const std::string& contents)
{
    // For example, HashRecord("a.txt", "abc") is 4 + 5 + 16 = 30 bytes.
    return U32(uint32_t(name.size())) + name + Md5Of(contents);
}

class EnvironmentTest : public EngineTest {
public:
    DIVAEnvironment* Environment() { return Registry<DIVAEnvironment>(); }

    // Runs the digest test with the virtual file system's working directory
    // in `folder`; returns what it logged.
    std::string VerifyIn(const TempDir& folder)
    {
        VirtualFileSystem& vfs = VirtualFileSystem::Instance();
        // The previous working directory is saved and put back after the run, so one case's folder
        // never becomes the base for the next test.
        std::string saved = vfs.GetWorkingDirectory();
        vfs.SetWorkingDirectory(folder.Path().c_str());
        StdoutCapture capture;
        Environment()->VerifyDataHashes();
        // The capture ends before the directory is restored, so the log holds only what
        // VerifyDataHashes printed.
        std::string log = capture.Finish();
        vfs.SetWorkingDirectory(saved.c_str());
        return log;
    }

    // Installs a listener that appends "key=value" (or "name:{a,b}") to the
    // global `seen`.
    void RecordChanges()
    {
        // Run returns an empty string on success and the error text otherwise. Table values, which
        // CallListenerFormatted sends, are shown as their first four slots, and a non-nil third
        // argument adds "+extra".
        ASSERT_EQ(Run(R"(
            seen = {}
            DIVAEnvironment.setListener(DIVAEnvironment.EVENT_VALUE_CHANGED, function(key, value, extra)
              if type(value) == "table" then
                local parts = {}
                for i = 1, 4 do parts[i] = tostring(value[i]) end
                value = "{" .. table.concat(parts, ",") .. "}"
              end
              seen[#seen + 1] = tostring(key) .. "=" .. tostring(value) .. (extra ~= nil and "+extra" or "")
            end)
        )"), "");
    }

    std::string Seen()
    {
        Run("seenText = table.concat(seen, ';')");
        // The global is popped after reading, which keeps the stack empty as the lua_gettop checks
        // require.
        lua_getglobal(L(), "seenText");
        std::string text = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return text;
    }

    std::string FieldType(const char* key)
    {
        // Returns the Lua type name of the field, for example "nil" once a setter has cleared it.
        Run(std::string("fieldType = type(DIVAEnvironment.") + key + ")");
        lua_getglobal(L(), "fieldType");
        std::string type = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return type;
    }
};

// Each case writes a.txt, sub/blob.bin and hashes.dat, then sets verified to the opposite of the
// expected result, so the check has to write the flag itself. A line of 32 dots is a regex
// wildcard standing for the blob's digest, which is never spelled out.
TEST_F(EnvironmentTest, DigestTestLogsEveryRecordAndSetsTheFlag)
{
    const std::string abc = "abc";  // MD5 900150983cd24fb0d6963f7d28e17f72
    // 3000 identical bytes, large enough that the blob's digest is computed over more than a few
    // bytes.
    const std::string blob(3000, '\x5a');
    struct Case {
        const char* label;
        std::string list;
        std::string changedBlob;  // written over sub/blob.bin after the list was made
        bool verified;
        std::vector<std::string> lines;
    } cases[] = {
        {"all match", HashRecord("a.txt", abc) + HashRecord("sub/blob.bin", blob), "", true,
         {"Hash validate: hashes.dat", "a.txt: 900150983cd24fb0d6963f7d28e17f72 (OK)",
          "sub/blob.bin: " + std::string(32, '.') + " (OK)", "\t0 fails for 2 hashes.\n"}},
        {"changed file", HashRecord("sub/blob.bin", blob) + HashRecord("a.txt", abc), "changed", false,
         {"sub/blob.bin: " + std::string(32, '.') + " (FAIL)", "a.txt: 900150983cd24fb0d6963f7d28e17f72 (OK)",
          "\t1 fails for 2 hashes.\n"}},
        {"missing file", HashRecord("gone.txt", abc) + HashRecord("a.txt", abc), "", false,
         {"gone.txt: Failed to generate runtime hash", "a.txt: 900150983cd24fb0d6963f7d28e17f72 (OK)",
          "\t1 fails for 2 hashes.\n"}},
        {"empty list", "", "", true, {"\t0 fails for 0 hashes.\n"}},
        {"digest cut short", HashRecord("a.txt", abc).substr(0, 4 + 5 + 10), "", false,
         {"a.txt: 900150983cd24fb0d6963f7d28e17f72 (FAIL)", "\t1 fails for 1 hashes.\n"}},
        {"name longer than the list", U32(0xFFFFFFF0u) + "a.txt", "", false, {"\t1 fails for 1 hashes.\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir folder;
        ::mkdir((folder / "sub").c_str(), 0777);
        folder.WriteFile("a.txt", abc);
        folder.WriteFile("sub/blob.bin", c.changedBlob.empty() ? blob : c.changedBlob);
        folder.WriteFile("hashes.dat", c.list);
        // Expected lines must appear in the given order: each search starts just after the
        // previous match.
        Environment()->verified = !c.verified;

        std::string log = VerifyIn(folder);
        EXPECT_EQ(Environment()->verified, c.verified);
        size_t from = 0;
        for (const std::string& line : c.lines) {
            std::smatch found;
            // Only parentheses are escaped, so "(OK)" matches literally while dots stay wildcards.
            std::string pattern = std::regex_replace(line, std::regex(R"([()])"), R"(\$&)");
            ASSERT_TRUE(std::regex_search(log.cbegin() + long(from), log.cend(), found, std::regex(pattern)))
                << "missing, in order: " << line << "\nin:\n" << log;
            from += size_t(found.position(0) + found.length(0));
        }
    }
}

// Without hashes.dat, both starting values of the flag come through unchanged and no summary line
// is printed. The last pass leaves the flag true, which isVerified then returns as a Lua boolean.
TEST_F(EnvironmentTest, MissingHashListLeavesTheFlagAlone)
{
    TempDir folder;
    for (bool before : {false, true}) {
        Environment()->verified = before;
        std::string log = VerifyIn(folder);
        EXPECT_EQ(Environment()->verified, before);
        EXPECT_NE(log.find("Hash validate: hashes.dat"), std::string::npos);
        EXPECT_NE(log.find("\tCould not find hash file.\n"), std::string::npos);
        EXPECT_EQ(log.find("fails for"), std::string::npos);
    }
    Run("flag = DIVAEnvironment.isVerified()");
    lua_getglobal(L(), "flag");
    EXPECT_TRUE(lua_isboolean(L(), -1) && lua_toboolean(L(), -1));
    lua_pop(L(), 1);
}

// Only nil counts as unset, so false and 0 count as set. The check must also leave the Lua stack
// empty. GUI_MEDIA is never assigned.
TEST_F(EnvironmentTest, GlobalCountsAsSetUnlessNil)
{
    struct Case {
        const char* code;
        bool set;
    } cases[] = {
        {"DEV = false", true}, {"DEV = 0", true}, {"DEV = 'x'", true}, {"DEV = nil", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(Run(c.code), "");
        EXPECT_EQ(LuaGlobalIsSet("DEV"), c.set);
        EXPECT_EQ(lua_gettop(L()), 0);
    }
    EXPECT_FALSE(LuaGlobalIsSet("GUI_MEDIA"));
}

TEST_F(EnvironmentTest, SystemValuesArePresentAfterRegistration)
{
    // On this platform udid is 12 upper-case hex digits and getMACAddress gives twelve zeros; the
    // constants are checked by value.
    EXPECT_EQ(Run(R"(
        assert(DIVAEnvironment.osBrand == "Linux")
        assert(type(DIVAEnvironment.osVersion) == "string" and #DIVAEnvironment.osVersion > 0)
        assert(DIVAEnvironment.udid:match("^%x%x%x%x%x%x%x%x%x%x%x%x$"))
        assert(DIVAEnvironment.udid == DIVAEnvironment.udid:upper())
        assert(DIVAEnvironment.getMACAddress() == "000000000000")
        assert(DIVAEnvironment.OS_BRAND_LINUX == 3 and DIVAEnvironment.OS_BRAND_UNAVAILABLE == 5)
        assert(DIVAEnvironment.CONNECTION_TYPE_WWAN == 2 and DIVAEnvironment.EVENT_VALUE_CHANGED == 0)
    )"), "");
}

// Each setter stores the value and notifies the listener once, in call order; SetNumberValue takes
// the value before the key.
TEST_F(EnvironmentTest, NativeSettersStoreAndAnnounce)
{
    RecordChanges();
    DIVAEnvironment* environment = Environment();
    environment->SetStringValue("Build_Tag", "nightly");
    environment->SetNumberValue(42, "Build_Version");
    environment->SetGfxModeChanged(true);
    // 2^63 + 4096 reaches Lua as a double and prints as 9.2233720368548e+18 in the listener text.
    // A null string pointer stores nil and is announced as "nil".
    SetEnvironmentInt64("Build_EPOC", (uint64_t(1) << 63) + 4096);
    environment->SetStringValue("Build_Tag", nullptr);
    EXPECT_EQ(Seen(),
              "Build_Tag=nightly;Build_Version=42;gfxmodeChanged=true;Build_EPOC=9.2233720368548e+18;"
              "Build_Tag=nil");
    EXPECT_EQ(Run("assert(DIVAEnvironment.Build_EPOC > 0 and DIVAEnvironment.Build_Version == 42)"), "");
    EXPECT_EQ(FieldType("Build_Tag"), "nil");
    EXPECT_EQ(FieldType("gfxmodeChanged"), "boolean");
    EXPECT_EQ(lua_gettop(L()), 0);
}

// The format letters build a four-slot table that the listener receives as its value. Here "dxuf"
// with three arguments gives three values and a trailing nil, a null key arrives as nil, and no
// field named after the key is created.
TEST_F(EnvironmentTest, FormattedNotificationStoresNothing)
{
    RecordChanges();
    Environment()->CallListenerFormatted("resolutionChanged", "dd", 1280, 720);
    Environment()->CallListenerFormatted("screenPosChanged", "dxuf", -5, 7u, 0.5);
    Environment()->CallListenerFormatted(nullptr, "s", static_cast<const char*>(nullptr));
    EXPECT_EQ(Seen(), "resolutionChanged={1280,720,nil,nil};screenPosChanged={-5,7,0.5,nil};nil={nil,nil,nil,nil}");
    EXPECT_EQ(FieldType("resolutionChanged"), "nil");
    EXPECT_EQ(lua_gettop(L()), 0);
}

// All 200 texts must follow the version-4 layout (version digit 4, variant digit 8 to b) and be
// distinct.
TEST(Guid, TextIsVersionFourAndFresh)
{
    const std::regex layout("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::optional<std::string> guid = GenerateGuidText();
        ASSERT_TRUE(guid);
        EXPECT_TRUE(std::regex_match(*guid, layout)) << *guid;
        seen.insert(*guid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

// The 36-character text is padded as one field: width 40 gives four fill characters, and internal
// pads like right. Width 30 adds nothing, and with no adjustment bit set no padding is added at
// all.
TEST(Guid, TextHonoursWidthAdjustmentAndFill)
{
    const uint8_t bytes[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                               0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const std::string text = "00112233-4455-6677-8899-aabbccddeeff";
    struct Case {
        std::ios_base::fmtflags adjust;
        int width;
        std::string expected;
    } cases[] = {
        {std::ios_base::right, 40, "****" + text},
        {std::ios_base::internal, 40, "****" + text},
        {std::ios_base::left, 40, text + "****"},
        {std::ios_base::right, 30, text},
        {std::ios_base::fmtflags(0), 40, text},
    };
    for (const Case& c : cases) {
        std::ostringstream stream;
        stream.setf(c.adjust, std::ios_base::adjustfield);
        stream.fill('*');
        stream.width(c.width);
        WriteUuidText(bytes, stream);
        // The 255 comes out without padding and in decimal, which shows the width was reset to 0
        // and the flags restored.
        stream << 255;  // flags and fill come back; the width stays 0
        EXPECT_EQ(stream.str(), c.expected + "255");
        EXPECT_EQ(stream.fill(), '*');
    }
}

// A caller's stream may ask for left adjustment, capitals or a base prefix;
// each byte is still two lower-case digits, and the flags come back.
TEST(Guid, BytesStayTwoLowerCaseDigitsWhateverTheStreamFlags)
{
    // The zero nibbles check that every byte keeps its leading zero.
    const uint8_t bytes[16] = {0x0a, 0x01, 0x00, 0xf0, 0x0b, 0x0c, 0x4d, 0x0e,
                               0x8f, 0x09, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05};
    const std::string text = "0a0100f0-0b0c-4d0e-8f09-000102030405";
    const std::ios_base::fmtflags cases[] = {
        std::ios_base::left,
        std::ios_base::left | std::ios_base::uppercase,
        std::ios_base::right | std::ios_base::showbase,
        std::ios_base::uppercase | std::ios_base::showbase | std::ios_base::dec,
    };
    for (std::ios_base::fmtflags flags : cases) {
        std::ostringstream stream;
        stream.flags(flags);
        stream.fill('*');
        stream.width(38);
        WriteUuidText(bytes, stream);
        EXPECT_EQ(stream.flags(), flags);
        // Width 38 leaves two fill characters. Padding appears only when the adjust field is
        // exactly left or right; uppercase and showbase never reach the digits.
        const bool left = (flags & std::ios_base::adjustfield) == std::ios_base::left;
        const bool right = (flags & std::ios_base::adjustfield) == std::ios_base::right;
        EXPECT_EQ(stream.str(), left ? text + "**" : right ? "**" + text : text) << std::hex << flags;
    }
}

TEST_F(EnvironmentTest, FailingRandomSourceIsAScriptError)
{
    // ReplaceFill returns the previous fill function. It is put back before any expectation runs,
    // so later tests never draw from a failing source.
    RandomSource::FillFunction previous = RandomSource::ReplaceFill([](void*, size_t) { return false; });
    // pcall catches generateGUID's error, and error(message, 0) raises it again without position
    // text, so Run returns the bare message.
    std::string error = Run("local ok, message = pcall(DIVAEnvironment.generateGUID)\n"
                            "assert(not ok)\n"
                            "error(message, 0)");
    RandomSource::ReplaceFill(previous);
    EXPECT_EQ(error, "system failed to generate random data.");
    EXPECT_EQ(Run("assert(#DIVAEnvironment.generateGUID() == 36)"), "");
}

}  // namespace
