/*
 * Tests the Lua-side QORVPersistentStorage functions saveFile, loadFile and getFilePath. The
 * fixture points HOME at a temporary folder before the engine starts, so the context builds its
 * game folder under Documents/Qorv/Corvanta there. Eval runs a chunk and turns its return values
 * into comparable text. Kind 1 is settings and kind 2 is save games. Cloud storage for saves is
 * pointed at another temporary folder through platform::SetRemoteStorageFolder, and an optional
 * trailing false keeps a save local.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/steam/RemoteStorage.h"
#include "data/QORVPersistentStorage.h"
#include "support/EngineFixture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// A context whose home folder is a fresh temporary folder with a documents
// folder in it, so saves never reach the user's real folders.
class StorageTest : public EngineTest {
public:
    void SetUp() override
    {
        // The environment is changed before EngineTest::SetUp because the context creates the game
        // folders during setup; Documents must already exist by then.
        documentsEnv_.emplace("XDG_DOCUMENTS_DIR", nullptr);
        homeEnv_.emplace("HOME", home_.Path().c_str());
        std::filesystem::create_directory(home_ / "Documents");
        EngineTest::SetUp();
    }

    // The remote storage folder is cleared after the engine shuts down, so the next test starts
    // with no cloud; the environment is restored last.
    void TearDown() override
    {
        EngineTest::TearDown();
        platform::SetRemoteStorageFolder(nullptr);
        homeEnv_.reset();
        documentsEnv_.reset();
    }

    std::string Game() const { return home_ / "Documents/Qorv/Corvanta"; }

    // The results of a chunk that returns values, as text: "nothing" for no
    // values, "nil" and strings as they are, booleans as true/false.
    std::string Eval(const std::string& code)
    {
        lua_State* state = L();
        int top = lua_gettop(state);
        // A load or runtime error returns "error: " plus the message, with the stack restored.
        if (luaL_loadstring(state, code.c_str()) != 0 || lua_pcall(state, 0, LUA_MULTRET, 0) != 0) {
            std::string message = lua_tostring(state, -1);
            lua_settop(state, top);
            return "error: " + message;
        }
        // Results are counted from the saved top and joined with commas, so two returned numbers
        // read "1,2".
        int results = lua_gettop(state) - top;
        std::string text = results == 0 ? "nothing" : "";
        for (int i = 1; i <= results; ++i) {
            int index = top + i;
            if (i > 1)
                text += ",";
            if (lua_isboolean(state, index))
                text += lua_toboolean(state, index) ? "true" : "false";
            else if (lua_isnil(state, index))
                text += "nil";
            else
                text += lua_tostring(state, index);
        }
        lua_settop(state, top);
        return text;
    }

    TempDir home_;
    TempDir cloud_;
    std::optional<ScopedEnv> documentsEnv_;
    std::optional<ScopedEnv> homeEnv_;
};

TEST_F(StorageTest, ContextMakesTheGameFoldersAndScriptsSeeThem)
{
    for (const char* folder : {"", "/logs", "/saves", "/settings", "/snapshots"})
        EXPECT_TRUE(std::filesystem::is_directory(Game() + folder)) << folder;
    EXPECT_EQ(Eval("return QORVPersistentStorage.getGameFolder()"), Game());
    EXPECT_EQ(Eval("return QORVPersistentStorage.getScreenCaptureFolder()"), Game() + "/snapshots");
    // The two file-kind constants as Lua sees them, settings first.
    EXPECT_EQ(Eval("return QORVPersistentStorage.PST_Settings, QORVPersistentStorage.PST_SaveGame"), "1,2");
}

TEST_F(StorageTest, SaveAndLoadRoundTripLocally)
{
    struct Case {
        const char* save;      // chunk that saves
        const char* load;      // chunk that loads
        const char* file;      // where the bytes land, under the game folder
        std::string stored;    // the file's bytes
        const char* loaded;    // what load returns
    } cases[] = {
        {"return QORVPersistentStorage.saveFile(1, 'options.lua', 'volume = 3')",
         "return QORVPersistentStorage.loadFile(1, 'options.lua')", "/settings/options.lua", "volume = 3",
         "volume = 3"},
        {"return QORVPersistentStorage.saveFile(2, 'slot1.sav', 'progress', false)",
         "return QORVPersistentStorage.loadFile(2, 'slot1.sav', false)", "/saves/slot1.sav", "progress", "progress"},
        // Cloud on but no store client: the local saves folder.
        {"return QORVPersistentStorage.saveFile(2, 'slot2.sav', 'more')",
         "return QORVPersistentStorage.loadFile(2, 'slot2.sav')", "/saves/slot2.sav", "more", "more"},
        {"return QORVPersistentStorage.saveFile(2, 'zero.sav', 'ab\\0cd')",
         "return QORVPersistentStorage.loadFile(2, 'zero.sav')", "/saves/zero.sav", "ab", "ab"},
        {"return QORVPersistentStorage.saveFile(1, 'empty.lua', '')",
         "return QORVPersistentStorage.loadFile(1, 'empty.lua')", "/settings/empty.lua", "", ""},
        {"return QORVPersistentStorage.saveFile(2, 42, 7)", "return QORVPersistentStorage.loadFile(2, 42)",
         "/saves/42", "7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        EXPECT_EQ(Eval(c.save), "true");
        std::ifstream in(Game() + c.file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, c.stored);
        EXPECT_EQ(Eval(c.load), c.loaded);
    }
}

// A bad kind, a wrong type or a missing argument returns no values; a load of a file never saved
// does too. getFilePath with kind 3 still returns an empty string.
TEST_F(StorageTest, MissingArgumentsAndTypesGiveNothing)
{
    struct Case {
        const char* call;
        std::string result;
    } cases[] = {
        {"saveFile(0, 'a', 'b')", "nothing"},
        {"saveFile(1, nil, 'b')", "nothing"},
        {"saveFile(1, 'a')", "nothing"},
        {"saveFile('1', 'a', 'b')", "nothing"},
        {"saveFile(3, 'a', 'b')", "nothing"},
        {"loadFile(1, 'never-saved')", "nothing"},
        {"loadFile(0, 'a')", "nothing"},
        {"loadFile(3, 'a')", "nothing"},
        {"getFilePath(0, 'a')", "nothing"},
        {"getFilePath(1)", "nothing"},
        {"getFilePath(3, 'a')", ""},
        {"getFilePath(1, 'a.lua')", "/settings/a.lua"},
        {"getFilePath(2, 'sub/a.sav')", "/saves/sub/a.sav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // An empty or "nothing" expectation is compared as it stands; any other expectation is a
        // path under the game folder.
        std::string expected = c.result.empty() || c.result == "nothing" ? c.result : Game() + c.result;
        EXPECT_EQ(Eval(std::string("return QORVPersistentStorage.") + c.call), expected);
    }
}

// Each name that climbs out with "..", uses a backslash, is absolute, has a drive prefix or is
// empty is refused by every function. saveFile returns false while loadFile and getFilePath return
// nothing.
TEST_F(StorageTest, NamesThatLeaveTheirFolderAreRefused)
{
    std::filesystem::create_directory(Game() + "/saves/sub");
    const std::string outside = home_ / "outside.sav";
    const char* names[] = {
        "../outside.sav", "../../../../outside.sav", "sub/../../outside.sav", "..\\\\outside.sav", "..",
        "/tmp/abs.sav", "\\\\abs.sav", "C:abs.sav", "",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string quoted = std::string("'") + name + "'";
        EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(2, " + quoted + ", 'x', false)"), "false");
        EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(1, " + quoted + ", 'x')"), "false");
        EXPECT_EQ(Eval("return QORVPersistentStorage.loadFile(2, " + quoted + ", false)"), "nothing");
        EXPECT_EQ(Eval("return QORVPersistentStorage.getFilePath(1, " + quoted + ")"), "nothing");
    }
    // These checks prove nothing was written outside the game folder by any of the refused names.
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists("/tmp/abs.sav"));
    // Dots inside a name and folders that stay inside are fine.
    EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(2, 'sub/./a..b.sav', 'x', false)"), "true");
    EXPECT_TRUE(std::filesystem::exists(Game() + "/saves/sub/a..b.sav"));
}

// A save into a missing subfolder fails until the folder exists, because saveFile does not create
// it.
TEST_F(StorageTest, SubfoldersAreNotMade)
{
    EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(2, 'slot/a.sav', 'x', false)"), "false");
    std::filesystem::create_directory(Game() + "/saves/slot");
    EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(2, 'slot/a.sav', 'x', false)"), "true");
    EXPECT_EQ(Eval("return QORVPersistentStorage.loadFile(2, 'slot/a.sav', false)"), "x");
}

// A folder opens for reading on some file systems and reports a length far
// beyond any file; it is no stored file.
TEST_F(StorageTest, NamesOfFoldersLoadNothing)
{
    std::filesystem::create_directory(Game() + "/saves/slot");
    for (const char* call : {"loadFile(2, 'slot', false)", "loadFile(2, '.', false)", "loadFile(1, './')",
                             "loadFile(1, '.')"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(Eval(std::string("return QORVPersistentStorage.") + call), "nothing");
    }
}

TEST_F(StorageTest, PathsTooLongAreRefusedNotCut)
{
    // If the saves path is 60 characters, fits has kPathBufferSize - 61 characters, making the
    // full path one short of the buffer.
    const size_t folder = (Game() + "/saves/").size();
    ASSERT_LT(folder, 200u);
    const std::string fits(QORVPersistentStorage::kPathBufferSize - 1 - folder, 'f');
    const std::string tooLong = fits + "g";
    EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(2, '" + fits + "', 'x', false)"), "true");
    EXPECT_EQ(Eval("return QORVPersistentStorage.getFilePath(2, '" + fits + "')"), Game() + "/saves/" + fits);
    EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(2, '" + tooLong + "', 'x', false)"), "false");
    EXPECT_EQ(Eval("return QORVPersistentStorage.getFilePath(2, '" + tooLong + "')"), "nothing");
    EXPECT_EQ(Eval("return QORVPersistentStorage.loadFile(2, '" + tooLong + "', false)"), "nothing");
    // The overlong name must be refused outright, with no file written under a shortened name.
    EXPECT_FALSE(std::filesystem::exists(Game() + "/saves/" + fits.substr(0, fits.size() - 1)));
}

TEST_F(StorageTest, FailedWriteReportsFailure)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Writes to /dev/full fail for lack of space, so the save through this link must return false.
    std::filesystem::create_symlink("/dev/full", Game() + "/saves/full.sav");
    EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(2, 'full.sav', 'will not fit', false)"), "false");
}

TEST_F(StorageTest, SavesGoToTheCloudWhileItsClientRuns)
{
    // Once a remote folder is set, saves of kind 2 go there unless the call passes false.
    platform::SetRemoteStorageFolder(cloud_.Path().c_str());
    // Cloud on: only the cloud gets the save, and loads come from it.
    EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(2, 'c.sav', 'in the cloud')"), "true");
    EXPECT_EQ(cloud_.ReadFile("c.sav"), "in the cloud");
    EXPECT_FALSE(std::filesystem::exists(Game() + "/saves/c.sav"));
    EXPECT_EQ(Eval("return QORVPersistentStorage.loadFile(2, 'c.sav')"), "in the cloud");
    // With the cloud turned off, the load looks only in the local saves folder, where c.sav never
    // landed.
    EXPECT_EQ(Eval("return QORVPersistentStorage.loadFile(2, 'c.sav', false)"), "nothing");

    // Settings never go to the cloud.
    EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(1, 's.lua', 'x')"), "true");
    EXPECT_TRUE(std::filesystem::exists(Game() + "/settings/s.lua"));
    EXPECT_FALSE(cloud_.Exists("s.lua"));

    // Cloud off: local, also while the client runs; a cloud load falls back.
    EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(2, 'l.sav', 'local', false)"), "true");
    EXPECT_FALSE(cloud_.Exists("l.sav"));
    EXPECT_EQ(Eval("return QORVPersistentStorage.loadFile(2, 'l.sav', false)"), "local");
    EXPECT_EQ(Eval("return QORVPersistentStorage.loadFile(2, 'l.sav')"), "local");

    // An empty cloud file counts as missing; only false turns the cloud off.
    cloud_.WriteFile("l.sav", "");
    EXPECT_EQ(Eval("return QORVPersistentStorage.loadFile(2, 'l.sav')"), "local");
    EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(2, 'n.sav', 'x', 0)"), "true");
    EXPECT_TRUE(cloud_.Exists("n.sav"));

    // A cloud write that fails (the cloud has no folders) lands locally.
    std::filesystem::create_directory(Game() + "/saves/slot");
    EXPECT_EQ(Eval("return QORVPersistentStorage.saveFile(2, 'slot/f.sav', 'fallback')"), "true");
    EXPECT_EQ(Eval("return QORVPersistentStorage.loadFile(2, 'slot/f.sav')"), "fallback");
}

}  // namespace
