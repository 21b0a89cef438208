/*
 * Checks DIVATextBundle, which loads gettext MO catalogues and looks keys up through their hash
 * table. A suite-level fixture writes one French PO file, compiles it with msgfmt into a
 * little-endian and a big-endian catalogue inside a per-process temporary folder, and removes that
 * folder at the end. Each test's SetUp fails if either compile failed. The tests read those files
 * directly and through the Lua bindings, and build small catalogues with BuildMoCatalogue to force
 * hash collisions, full tables and damaged headers. Lookups go through FindString, whose negative
 * result Translate turns into a marker text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/DIVATextBundle.h"
#include "support/EngineFixture.h"
#include "support/MoCatalogue.h"

namespace {

namespace fs = std::filesystem;

// Two keys whose probes start at the same slot of a table of `size`.
std::pair<std::string, std::string> CollidingKeys(uint32_t size)
{
    // Each bucket remembers the first key that landed in it. With only size buckets, at most size
    // + 1 keys are tried, so for size 7 the loop ends by key7 at the latest.
    std::vector<std::string> bySlot(size);
    for (int i = 0;; ++i) {
        std::string key = "key" + std::to_string(i);
        // The bucket is the key's hash modulo the table size, which is where probing starts. An
        // empty string marks an unused bucket, and that works because every generated key starts
        // with "key".
        std::string& seen = bySlot[DIVATextBundle::HashKey(key.c_str()) % size];
        if (!seen.empty())
            return {seen, key};
        seen = key;
    }
}

// Turns a failed lookup, a negative index, into "<absent>", so missing and found keys are both
// checked with one string comparison. A found index goes on to TranslationAt.
std::string Translate(const DIVATextBundle& bundle, const char* key)
{
    int64_t index = bundle.FindString(key);
    return index < 0 ? "<absent>" : bundle.TranslationAt(uint32_t(index));
}

class TextBundleTest : public EngineTest {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps concurrent runs of the suite apart. Removing any leftover folder
        // first means catalogues left by an earlier run are not read.
        folder_ = fs::temp_directory_path() / ("corvanta-text-bundle-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::ofstream po(folder_ / "fr.po");
        // The empty msgid carries the header entry that names the charset and plural rule. "apple"
        // is a plural entry with two forms.
        po << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
              "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
              "msgid \"Hello\"\nmsgstr \"Bonjour\"\n\n"
              "msgid \"apple\"\nmsgid_plural \"apples\"\nmsgstr[0] \"pomme\"\nmsgstr[1] \"pommes\"\n\n";
        // Enough long keys for the table to hold collisions and the hash to fold.
        for (int i = 0; i < 300; ++i)
            po << "msgid \"a rather long untranslated text number " << i << "\"\nmsgstr \"traduction " << i
               << "\"\n\n";
        // Closing flushes the PO text to disk before msgfmt reads it.
        po.close();
        std::string source = (folder_ / "fr.po").string();
        for (auto [name, option] : {std::pair{"little.mo", "--endianness=little"},
                                    std::pair{"big.mo", "--endianness=big"}}) {
            std::string command =
                "msgfmt " + std::string(option) + " -o '" + (folder_ / name).string() + "' '" + source + "'";
            // The flag can only fall from true to false, so a failure of either compile is kept
            // even when the other one succeeds.
            msgfmtWorked_ = msgfmtWorked_ && std::system(command.c_str()) == 0;
        }
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    void SetUp() override
    {
        EngineTest::SetUp();
        // Checking here rather than in SetUpTestSuite reports a missing or broken msgfmt as a
        // clear failure of every test.
        ASSERT_TRUE(msgfmtWorked_) << "msgfmt could not make the catalogues";
    }

    static std::string Path(const char* name) { return (folder_ / name).string(); }

    static inline fs::path folder_;
    static inline bool msgfmtWorked_ = true;
};

TEST_F(TextBundleTest, CataloguesOfBothByteOrdersFindTheSameStrings)
{
    for (const char* name : {"little.mo", "big.mo"}) {
        SCOPED_TRACE(name);
        DIVATextBundle bundle;
        ASSERT_TRUE(bundle.LoadFromFile(Path(name).c_str()));
        EXPECT_EQ(Translate(bundle, "Hello"), "Bonjour");
        for (int i = 0; i < 300; ++i) {
            std::string key = "a rather long untranslated text number " + std::to_string(i);
            ASSERT_EQ(Translate(bundle, key.c_str()), "traduction " + std::to_string(i));
        }
        // A plural entry matches its singular text and gives the first form.
        EXPECT_EQ(Translate(bundle, "apple"), "pomme");
        // The plural text is not a key of its own; only the singular matches. "Hell" shows that a
        // prefix of a stored key does not match either.
        EXPECT_EQ(Translate(bundle, "apples"), "<absent>");
        EXPECT_EQ(Translate(bundle, "Goodbye"), "<absent>");
        EXPECT_EQ(Translate(bundle, "Hell"), "<absent>");
    }
}

TEST_F(TextBundleTest, ScriptsLookUpAndFallBackToTheKey)
{
    std::string path = Path("big.mo");
    // An unloaded bundle returns the key itself. After a load, lookup returns the translation plus
    // a found flag. A non-string or missing argument gives a single nil whether Lua parameter type
    // checking is on or off. load rejects anything that is not a path string or a data buffer.
    EXPECT_EQ(Run("local b = DIVATextBundle.new() "
                  "assert(b:lookup('Hello') == 'Hello') "
                  "assert(b:load('" + path + "') == true) "
                  "local text, found = b:lookup('Hello') assert(text == 'Bonjour' and found == true) "
                  "text, found = b:lookup('apple') assert(text == 'pomme' and found == true) "
                  "text, found = b:lookup('missing') assert(text == 'missing' and found == false) "
                  "assert(b:lookup(5) == nil and b:lookup() == nil) "
                  "DIVALogMgr.setTypeCheckLuaParams(false) "
                  "assert(select('#', b:lookup(5)) == 1 and b:lookup(5) == nil and b:lookup() == nil) "
                  "DIVALogMgr.setTypeCheckLuaParams(true) "
                  // A failed load leaves the bundle empty.
                  "assert(b:load('no such catalogue.mo') == false) "
                  "text, found = b:lookup('Hello') assert(text == 'Hello' and found == false) "
                  "assert(b:load(42) == false and b:load(io.stdout) == false and b:load({}) == false)"),
              "");
}

TEST_F(TextBundleTest, DataBuffersLoadAndTheBundleKeepsItsOwnCopy)
{
    std::string path = Path("little.mo");
    // Changing the buffer after a successful load leaves lookups unchanged, so the bundle keeps
    // its own bytes. Loading the buffer again once it no longer holds a catalogue fails and
    // empties the bundle, and so does loading an empty buffer.
    EXPECT_EQ(Run("local data = DIVADataBuffer.new() assert(data:load('" + path + "')) "
                  "local b = DIVATextBundle.new() assert(b:load(data) == true) "
                  "data:setString('not a catalogue') "
                  "assert(b:lookup('Hello') == 'Bonjour') "
                  "assert(b:load(data) == false and b:lookup('Hello') == 'Hello') "
                  "assert(b:load(DIVADataBuffer.new()) == false)"),
              "");
}

TEST_F(TextBundleTest, CollidingKeysAreFoundByProbing)
{
    // In a seven-slot table two keys share a start slot, so one of them can only be reached by
    // probing past the other; this is checked in both byte orders.
    auto [first, second] = CollidingKeys(7);
    for (bool bigEndian : {false, true}) {
        std::string bytes = BuildMoCatalogue({{first, "one"}, {second, "two"}}, 7, bigEndian);
        DIVATextBundle bundle;
        ASSERT_TRUE(bundle.LoadFromBytes(bytes.data(), bytes.size()));
        EXPECT_EQ(Translate(bundle, first.c_str()), "one");
        EXPECT_EQ(Translate(bundle, second.c_str()), "two");
    }
}

TEST_F(TextBundleTest, AbsentKeyInAFullTableEndsWhereItStarted)
{
    // Each table has exactly as many slots as entries, so no empty slot ends a miss. The lookup of
    // an absent key has to stop once it is back at its starting slot. The sizes include 8, which
    // is not prime.
    for (uint32_t size : {3u, 5u, 8u}) {
        std::vector<MoEntry> entries;
        for (uint32_t i = 0; i < size; ++i)
            entries.push_back({"word" + std::to_string(i), "mot" + std::to_string(i)});
        std::string bytes = BuildMoCatalogue(entries, size, false);
        DIVATextBundle bundle;
        ASSERT_TRUE(bundle.LoadFromBytes(bytes.data(), bytes.size()));
        EXPECT_EQ(Translate(bundle, "word0"), "mot0");
        EXPECT_EQ(Translate(bundle, "not in the table"), "<absent>");
    }
}

TEST_F(TextBundleTest, UnusableCataloguesAreRejected)
{
    const std::string good = BuildMoCatalogue({{"key", "value"}, {"other", "autre"}}, 5, false);
    // Patches one little-endian 32-bit word into a copy of the valid catalogue, matching the byte
    // order that catalogue was built with.
    auto withWord = [&](uint32_t offset, uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char(value >> (8 * i));
        return bytes;
    };
    const uint32_t size = uint32_t(good.size());
    // An empty slot of the five-slot hash table, made to name entry 3 of 2.
    std::string slotPastEntries;
    // Assumes the hash table starts right after the 28-byte header and the two 16-byte descriptor
    // tables. Slots hold 1-based entry numbers with 0 for empty, so 3 names a third entry that
    // does not exist. Only the low byte is tested for zero.
    for (uint32_t offset = 28 + 32; slotPastEntries.empty(); offset += 4)
        if (good[offset] == 0)
            slotPastEntries = withWord(offset, 3);
    // Header words sit at 8 (string count), 12 and 16 (string and translation tables), 20 (hash
    // size) and 24 (hash offset). Several patched values wrap when scaled: 0x40000000 four-byte
    // slots or 0x20000000 eight-byte descriptors come to 2^32, which is 0 in 32 bits. The loader
    // has to reject these even though the wrapped size looks small.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than the header", good.substr(0, 27)},
        {"wrong magic", withWord(0, 0x12345678)},
        {"no hash table", withWord(20, 0)},
        {"hash table of one slot", withWord(20, 1)},
        {"hash table of two slots", withWord(20, 2)},
        {"hash table past the end", withWord(24, size - 8)},
        {"hash table size past the end", withWord(20, 0x40000000)},
        {"string table past the end", withWord(12, size - 4)},
        {"translation table past the end", withWord(16, 0xFFFFFFF0)},
        {"string count past the end", withWord(8, 0x20000000)},
        {"string offset past the end", withWord(28 + 4, size + 100)},
        {"translation offset past the end", withWord(28 + 16 + 4, 0xFFFFFFFF)},
        {"hash slot naming no entry", slotPastEntries},
        {"string without a terminator", good.substr(0, size - 1) + "x"},
    };
    // Each rejected load must leave the bundle unloaded and every lookup missing, not half-filled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DIVATextBundle bundle;
        EXPECT_FALSE(bundle.LoadFromBytes(c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE(bundle.IsLoaded());
        EXPECT_EQ(bundle.FindString("key"), -1);
    }
    // The unpatched bytes load, so each failure above comes from its patched word.
    DIVATextBundle bundle;
    EXPECT_TRUE(bundle.LoadFromBytes(good.data(), good.size()));
    EXPECT_EQ(Translate(bundle, "other"), "autre");
}

}  // namespace
