/*
 * Tests DIVALogMgr, the per-context log manager: its table of numbered messages with levels and
 * printf formats, the routing of each message to the console and an optional log file, script-side
 * registration and its format checks, and the log file's name rules and lifetime. LogMgrTest
 * points XDG_DOCUMENTS_DIR at a fresh temporary directory before the engine context is created,
 * then restores the variable and removes the directory after the context is torn down. Console
 * captures stdout around one call, and ReadFile flushes the manager first so the file holds
 * everything logged so far.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "core/DIVALogMgr.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

// Line of 64 dashes that frames messages logged with a Lua state.
const std::string kSeparator(64, '-');
// Regex for the prefix each file line carries: a capitalised three-letter word, a two-digit
// number, an hh:mm:ss time, then " -- "; console lines carry no prefix.
const char kStamp[] = "[A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} -- ";

// A fresh context whose documents folder is a temporary directory, so log
// files never reach the user's real folders.
class LogMgrTest : public EngineTest {
public:
    // The variable is set before EngineTest::SetUp so the new context sees the temporary folder as
    // its documents folder.
    void SetUp() override
    {
        char pattern[] = "/tmp/corvanta-logmgr-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so pattern then holds the created path.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        documents_ = pattern;
        // An existing value is saved so TearDown can put it back rather than unset it.
        if (const char* old = std::getenv("XDG_DOCUMENTS_DIR"))
            savedDocuments_ = old, hadDocuments_ = true;
        ::setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);
        EngineTest::SetUp();
    }

    void TearDown() override
    {
        // The context goes first so its log file is closed before the folder is removed.
        EngineTest::TearDown();
        if (hadDocuments_)
            ::setenv("XDG_DOCUMENTS_DIR", savedDocuments_.c_str(), 1);
        else
            ::unsetenv("XDG_DOCUMENTS_DIR");
        // Removal errors are ignored so a failed cleanup cannot fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(documents_, ignored);
    }

    DIVALogMgr* Log() { return Registry<DIVALogMgr>(); }
    // Every log file name is taken relative to this folder under the documents folder.
    std::string LogsFolder() const { return documents_ + "/Qorv/Corvanta/logs"; }

    // Console output of `action`.
    std::string Console(const std::function<void()>& action)
    {
        StdoutCapture capture;
        action();
        return capture.Finish();
    }

    std::string ReadFile(const std::string& path)
    {
        // Flushes only when a manager exists; once the context is gone the file is read as it
        // stands.
        if (RegistryHas<DIVALogMgr>())
            Log()->Flush();
        // A missing file reads as an empty string, which the tests treat as nothing written.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string LogFileText() { return ReadFile(LogsFolder() + "/test.log"); }

    std::string documents_;
    std::string savedDocuments_;
    bool hadDocuments_ = false;
};

// Each row checks a built-in entry's level and format and that the script constant of that name
// equals its id; id 25 has no built-in entry.
TEST_F(LogMgrTest, DefaultMessagesAndConstantsArePublished)
{
    struct Case {
        uint32_t id;
        const char* name;
        uint32_t level;
        const char* format;
    } cases[] = {
        {0, "DIVA_BadCast_DS", 1, "Bad cast at position %d: unexpected '%s'"},
        {2, "DIVA_FunctionDeprecated_S", 2, "WARNING: Function '%s' has been deprecated."},
        {8, "DIVAAction_Profile_PSFF", 3, "DIVAAction::Update(%p: %s [%s]) step %.2f ms took %.2f ms"},
        {18, "DIVAGfx_MemoryUse_SDFS", 3, "%10s: '%s' %10lu = %6.2fMB < %s"},
        {19, "DIVATexture_NoFramebuffer", 1, "   TEXTURE: OpenGL framebuffer object is unsupported on this device"},
        {20, "DIVATexture_NonPowerOfTwo_SDD", 2, "   TEXTURE: '%s' is not a power of two (w:%d, h:%d)"},
        {21, "DIVA_LuaStateCustomMsg", 3, "%s"},
        {24, "DIVA_FontError_S", 1, "Font Failure: %s"},
    };
    for (const Case& c : cases) {
        const LogMessageEntry* entry = Log()->FindMessage(c.id);
        ASSERT_NE(entry, nullptr) << c.id;
        EXPECT_EQ(entry->level, c.level) << c.id;
        EXPECT_EQ(entry->format, c.format) << c.id;
        // Run returns an empty string when the chunk succeeds, so a failed assert shows up as a
        // non-empty error.
        EXPECT_EQ(Run(std::string("assert(DIVALogMgr.") + c.name + " == " + std::to_string(c.id) + ")"), "");
    }
    EXPECT_EQ(Log()->FindMessage(25), nullptr);
    EXPECT_EQ(Run("assert(DIVALogMgr.LOG_NONE == 0 and DIVALogMgr.LOG_ERROR == 1 and "
                  "DIVALogMgr.LOG_WARNING == 2 and DIVALogMgr.LOG_STATUS == 3)"),
              "");
    EXPECT_EQ(Run("assert(DIVALogMgr.getClassName() == 'DIVALogMgr' and DIVALogMgr.isDebugBuild() == false)"), "");
    // A new context starts at level 3 with parameter type checks on.
    EXPECT_EQ(Log()->Level(), LOG_STATUS);
    EXPECT_TRUE(Log()->TypeCheckLuaParams());
}

// Without a file every registered message reaches the console; with a file the file gets every
// message and the console only those whose level is at most the set level. Example: file open at
// level 1, warning id 2 goes to the file only and error id 1 to both. Level 0 drops registered
// messages everywhere.
TEST_F(LogMgrTest, LevelDecidesWhereRegisteredMessagesGo)
{
    struct Case {
        bool fileOpen;
        uint32_t level;
        uint32_t id;  // 1 is an error, 2 a warning, 21 a status message
        bool console;
        bool file;
    } cases[] = {
        {false, 1, 2, true, false},   // without a file the console gets everything
        {false, 3, 21, true, false},
        {true, 1, 2, false, true},    // with a file the level filters the console only
        {true, 1, 1, true, true},
        {true, 2, 21, false, true},
        {true, 3, 21, true, true},
        {false, 0, 1, false, false},  // level 0 silences every registered message
        {true, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << c.fileOpen << " level " << c.level << " id " << c.id);
        // Opening test.log again each round empties it, so the file check sees only this round's
        // line.
        if (c.fileOpen)
            ASSERT_TRUE(Log()->StartLogFile("test.log"));
        else
            Log()->CloseLogFile();
        Log()->SetLevel(c.level);
        // The arguments after the id fill the entry's format; each id used here takes one string.
        std::string console = Console([&] { LogById(nullptr, c.id, "arg"); });
        EXPECT_EQ(!console.empty(), c.console) << console;
        if (c.fileOpen) {
            EXPECT_EQ(!LogFileText().empty(), c.file);
        }

        // Free text ignores the level.
        console = Console([&] { LogText(nullptr, "free %d", 7); });
        // Free text always goes to the console and gains a newline.
        EXPECT_EQ(console, "free 7\n");
    }
}

// The console gets the bare lines; the file gets the same lines, in order, each with the
// time-stamp prefix.
TEST_F(LogMgrTest, FileLinesCarryTheTimeStamp)
{
    ASSERT_TRUE(Log()->StartLogFile("test.log"));
    std::string console = Console([&] {
        LogById(nullptr, DIVA_FileNotFound_S, "a.txt");
        LogText(nullptr, "free %s", "text");
    });
    EXPECT_EQ(console, "File not found: a.txt\nfree text\n");
    std::string file = LogFileText();
    EXPECT_TRUE(std::regex_match(file, std::regex(std::string(kStamp) + "File not found: a\\.txt\n" + kStamp +
                                                  "free text\n")))
        << file;
}

// A C function registered in Lua, so CallHostPrint receives a live state whose traceback starts at
// this C frame.
int HostPrintFromLua(lua_State* L)
{
    ::CallHostPrint(lua_tostring(L, 1), L, 0);
    return 0;
}

TEST_F(LogMgrTest, HostPrintWithStateFramesTheMessage)
{
    ASSERT_TRUE(Log()->StartLogFile("test.log"));
    lua_register(L(), "hostprint", &HostPrintFromLua);
    std::string console = Console([&] { EXPECT_EQ(Run("local function inner() hostprint('boom') end inner()"), ""); });

    // The format's line end and the manager's make an empty line; the traceback ends with one more.
    std::string traceback = "stack traceback:\n\t[C] in function 'hostprint'";
    // rfind at position 0 returns 0 only when the console output starts with this text.
    ASSERT_EQ(console.rfind(kSeparator + "\nboom\n\n" + traceback, 0), 0u) << console;
    EXPECT_EQ(console.substr(console.size() - 2), "\n\n");
    EXPECT_NE(console.find("in function 'inner'"), std::string::npos) << console;

    std::string file = LogFileText();
    // In the file the separator line has no stamp and only the message line carries one; [^]*
    // spans the rest of the traceback across lines.
    EXPECT_TRUE(std::regex_match(file, std::regex(kSeparator + "\n" + kStamp + "boom\n\n" +
                                                  "stack traceback:\n\t\\[C\\] in function 'hostprint'[^]*\n\n")))
        << file;
}

// HostPrintF adds a newline and also writes a stamped file line; ConsolePrint writes its text
// exactly, with no newline, and nothing of it reaches the file.
TEST_F(LogMgrTest, HostPrintFAndConsolePrintWriteWithoutFrame)
{
    ASSERT_TRUE(Log()->StartLogFile("test.log"));
    std::string console = Console([&] {
        HostPrintF("host %d", 1);
        ConsolePrint("raw %s", "text");
    });
    EXPECT_EQ(console, "host 1\nraw text");
    EXPECT_TRUE(std::regex_match(LogFileText(), std::regex(std::string(kStamp) + "host 1\n")));
}

// With no current registry no manager can be found and every print helper writes nothing; the
// registry is restored before the check so teardown finds its context.
TEST_F(LogMgrTest, NothingIsWrittenWithoutALogManager)
{
    GlobalsRegistry* registry = GlobalsRegistry::Current();
    GlobalsRegistry::SetCurrent(nullptr);
    std::string console = Console([&] {
        LogText(nullptr, "text");
        LogById(nullptr, DIVA_FileNotFound_S, "x");
        ConsolePrint("console");
        HostPrintF("host");
    });
    GlobalsRegistry::SetCurrent(registry);
    EXPECT_EQ(console, "");
}

// An empty format deletes the entry, after which LogById for that id prints nothing; from script,
// registerLogMessage with no format does the same.
TEST_F(LogMgrTest, RegisteringAnEmptyFormatRemovesTheMessage)
{
    Log()->DefineMessage(100, LOG_ERROR, "message %d");
    EXPECT_EQ(Console([&] { LogById(nullptr, 100, 5); }), "message 5\n");
    Log()->DefineMessage(100, LOG_ERROR, "");
    EXPECT_EQ(Console([&] { LogById(nullptr, 100, 5); }), "");

    std::string console = Console([&] {
        EXPECT_EQ(Run("DIVALogMgr.registerLogMessage(101, 'script message')"), "");
        LogById(nullptr, 101);
        EXPECT_EQ(Run("DIVALogMgr.registerLogMessage(101)"), "");
        LogById(nullptr, 101);
    });
    EXPECT_EQ(console, "script message\n");
}

// Script registration without a level stores level 3 and a third argument sets it; a non-number id
// is refused with a type-mismatch message and leaves the existing entry untouched.
TEST_F(LogMgrTest, ScriptRegistrationTakesLevelThreeByDefault)
{
    EXPECT_EQ(Run("DIVALogMgr.registerLogMessage(1, 'Missing: %s')"), "");
    ASSERT_NE(Log()->FindMessage(1), nullptr);
    EXPECT_EQ(Log()->FindMessage(1)->level, LOG_STATUS);
    EXPECT_EQ(Log()->FindMessage(1)->format, "Missing: %s");
    EXPECT_EQ(Run("DIVALogMgr.registerLogMessage(102, 'quiet', DIVALogMgr.LOG_ERROR)"), "");
    EXPECT_EQ(Log()->FindMessage(102)->level, LOG_ERROR);

    // The id is required to be a number; a mismatch changes nothing.
    std::string console = Console([&] { EXPECT_EQ(Run("DIVALogMgr.registerLogMessage('1', 'x')"), ""); });
    EXPECT_NE(console.find("Param type mismatch at position 1: expected a 'number' but got a 'string'"),
              std::string::npos);
    EXPECT_EQ(Log()->FindMessage(1)->format, "Missing: %s");
}

// A script format is accepted only if its conversions match, in order, the arguments the engine
// passes for that id: id 7 takes an integer and two strings. Flags, widths, precisions and %%
// pass; %n, *, positional arguments, a lone trailing %, unknown conversions and length modifiers
// that differ from the built-in's are refused. Id 3 and id 200, which has no built-in entry, take
// no arguments.
TEST_F(LogMgrTest, ScriptFormatsMustTakeTheArgumentsTheEnginePasses)
{
    struct Case {
        uint32_t id;
        const char* format;
        bool accepted;
    } cases[] = {
        {7, "at %i: want %s, got %s", true},
        {7, "%-4d|%10.3s|%s", true},
        {7, "%x %s %s 100%%", true},
        {7, "%s %s %s", false},
        {7, "%d %s", false},
        {7, "%d %s %s %d", false},
        {7, "%d %s %s%n", false},
        {7, "%*d %s %s", false},
        {7, "%2$s %1$d %3$s", false},
        {7, "%d %s %ls", false},
        {1, "trailing %s %", false},
        {1, "%q", false},
        {8, "%p %s %s %.1f %g", true},
        {8, "%p %s %s %d %g", false},
        {18, "%s %s %lx %e %s", true},
        {18, "%s %s %x %e %s", false},
        {18, "%s %s %lu %Lf %s", false},
        {3, "Nothing here", true},
        {3, "Nothing %s", false},
        {200, "script only 100%%", true},
        {200, "script %d", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " '" << c.format << "'");
        const LogMessageEntry* before = Log()->FindMessage(c.id);
        // The format from before the call is kept so a refusal can be shown to leave it unchanged,
        // or still absent.
        std::string old = before ? before->format : "";
        std::string console = Console([&] { EXPECT_EQ(Log()->DefineScriptMessage(nullptr, c.id, 1, c.format), c.accepted); });
        const LogMessageEntry* after = Log()->FindMessage(c.id);
        if (c.accepted) {
            EXPECT_EQ(console, "");
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(after->format, c.format);
        } else {
            // A refusal prints a message quoting the rejected format.
            EXPECT_NE(console.find(c.format), std::string::npos) << console;
            EXPECT_EQ(after ? after->format : "", old);
        }
    }
    // A refused format leaves the message working with the engine's arguments.
    EXPECT_EQ(Console([&] { LogById(nullptr, 7, 10, "number", "nil"); }), "a number nil 100%\n");
}

// Widths and precisions above 9999 are stored as 9999, with flags and a leading zero kept:
// %012345d becomes %09999d, while 1234 and 5678 pass unchanged.
TEST_F(LogMgrTest, ScriptFormatWidthsAreCappedAtFourDigits)
{
    struct Case {
        const char* format;
        const char* stored;
    } cases[] = {
        {"%2000000000d %s %s", "%9999d %s %s"},
        {"%d %.99999s %-12345.67890s", "%d %.9999s %-9999.9999s"},
        {"%1234d %.5678s %s 100%%", "%1234d %.5678s %s 100%%"},
        {"%012345d %s %s", "%09999d %s %s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_TRUE(Log()->DefineScriptMessage(nullptr, 7, 1, c.format));
        ASSERT_NE(Log()->FindMessage(7), nullptr);
        EXPECT_EQ(Log()->FindMessage(7)->format, c.stored);
    }
    // The capped width still writes a bounded line.
    EXPECT_TRUE(Log()->DefineScriptMessage(nullptr, 7, 1, "%2000000000d|%s|%s"));
    std::string console = Console([&] { LogById(nullptr, 7, 1, "a", "b"); });
    // The 9999-wide field for 1, then "|a|b" and the newline: 9999 + 5 characters.
    EXPECT_EQ(console.size(), 9999u + 5u);
}

// A refusal made from script is logged framed by the separator and followed by a traceback, and
// entry 0 keeps its built-in format.
TEST_F(LogMgrTest, ScriptFormatRefusalIsLoggedWithTheScriptTraceback)
{
    std::string console = Console([&] { EXPECT_EQ(Run("DIVALogMgr.registerLogMessage(0, '%s %n')"), ""); });
    EXPECT_EQ(console.rfind(kSeparator, 0), 0u) << console;
    EXPECT_NE(console.find("Log message 0 keeps its format"), std::string::npos) << console;
    EXPECT_NE(console.find("stack traceback:"), std::string::npos) << console;
    EXPECT_EQ(Log()->FindMessage(0)->format, "Bad cast at position %d: unexpected '%s'");
}

// Refused: names that climb out with "..", that resolve to the folder itself, absolute paths, a
// leading backslash, a drive prefix and the empty name; ".." inside a file name such as "a..b.log"
// is allowed.
TEST_F(LogMgrTest, OpenFileStaysInsideTheLogsFolder)
{
    const char* refused[] = {"../x", "..", "a/../../x", "sub/..", "..\\x", "/tmp/x.log", "\\x", "C:x", ""};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        std::string console = Console([&] {
            // The long-bracket string hands backslashes to Lua unescaped.
            EXPECT_EQ(Run(std::string("DIVALogMgr.openFile([[") + name + "]])"), "");
        });
        EXPECT_NE(console.find("refused: the name must stay inside the logs folder"), std::string::npos) << console;
        EXPECT_FALSE(Log()->IsFileOpen());
    }
    // This is where "../x" would have landed, next to the logs folder.
    EXPECT_FALSE(std::filesystem::exists(documents_ + "/Qorv/Corvanta/x"));

    EXPECT_EQ(Run("DIVALogMgr.openFile('a..b.log')"), "");
    EXPECT_TRUE(Log()->IsFileOpen());
    EXPECT_TRUE(std::filesystem::is_regular_file(LogsFolder() + "/a..b.log"));
}

// A failed open reports the absolute path and keeps the current file open, and that file also
// receives the failure message.
TEST_F(LogMgrTest, AFailedOpenIsReportedAndChangesNothing)
{
    ASSERT_TRUE(Log()->StartLogFile("test.log"));
    std::string console = Console([&] { EXPECT_FALSE(Log()->StartLogFile("no-such-folder/x.log")); });
    EXPECT_NE(console.find("Unable to open log file \"" + LogsFolder() + "/no-such-folder/x.log\""),
              std::string::npos)
        << console;
    EXPECT_TRUE(Log()->IsFileOpen());
    EXPECT_NE(LogFileText().find("Unable to open log file"), std::string::npos);
}

// openFile empties an existing file. While the file is open, level 1 keeps the warning off the
// console; after closeFile the warning reaches the console again, and the file holds only the
// stamped line logged before closing.
TEST_F(LogMgrTest, OpenFileEmptiesAndCloseFileReturnsToTheConsole)
{
    std::filesystem::create_directories(LogsFolder());
    std::ofstream(LogsFolder() + "/test.log") << "old contents\n";

    EXPECT_EQ(Run("DIVALogMgr.openFile('test.log')"), "");
    ASSERT_TRUE(Log()->IsFileOpen());
    EXPECT_EQ(LogFileText(), "");

    Log()->SetLevel(LOG_ERROR);
    EXPECT_EQ(Console([&] { LogById(nullptr, DIVA_FunctionDeprecated_S, "f"); }), "");
    EXPECT_EQ(Run("DIVALogMgr.closeFile()"), "");
    EXPECT_FALSE(Log()->IsFileOpen());
    EXPECT_EQ(Console([&] { LogById(nullptr, DIVA_FunctionDeprecated_S, "f"); }),
              "WARNING: Function 'f' has been deprecated.\n");
    EXPECT_TRUE(std::regex_match(LogFileText(),
                                 std::regex(std::string(kStamp) + "WARNING: Function 'f' has been deprecated\\.\n")));
}

// Reopening empties the file, so the shorter second line must not leave the tail of the first
// behind it.
TEST_F(LogMgrTest, ReopeningTheOpenLogFileLeavesOnlyTheNewLines)
{
    ASSERT_TRUE(Log()->StartLogFile("test.log"));
    LogText(nullptr, "a first line much longer than the second one");
    ASSERT_TRUE(Log()->StartLogFile("test.log"));
    LogText(nullptr, "second");
    Log()->CloseLogFile();
    std::string file = LogFileText();
    EXPECT_TRUE(std::regex_match(file, std::regex(std::string(kStamp) + "second\n"))) << file;
}

// The leak report runs the script's "tostring" on table keys; a script that
// closes the log there must not pull the file from under the report.
TEST_F(LogMgrTest, AReportKeepsTheLogFileAScriptClosesDuringIt)
{
    // The replaced tostring closes the log partway through the report, yet the header, the held
    // object's entry and the footer must all reach the file.
    ASSERT_EQ(Run(R"(
        DIVALogMgr.openFile('test.log')
        DIVASim.setLeakTrackingEnabled(true)
        held = { DIVAFoo.new() }
        local plain = tostring
        tostring = function(v) DIVALogMgr.closeFile(); return plain(v) end
        DIVASim.reportLeaks()
        tostring = plain
    )"), "");
    // The close takes effect once the report is done.
    EXPECT_FALSE(Log()->IsFileOpen());
    std::string file = LogFileText();
    EXPECT_EQ(file.rfind("-- BEGIN LUA OBJECT LEAKS --\n", 0), 0u) << file;
    EXPECT_NE(file.find("\tLua Ref: _G.held[1] = DIVAFoo <"), std::string::npos) << file;
    EXPECT_EQ(file.substr(file.size() - 20), "-- END LUA LEAKS --\n") << file;
}

// Deleting the context must close and flush its file; a new context is created so TearDown has one
// to tear down.
TEST_F(LogMgrTest, TheLogFileIsClosedWithTheContext)
{
    ASSERT_TRUE(Log()->StartLogFile("test.log"));
    LogText(nullptr, "last words");
    DeleteEngineContext(contextId_);
    contextId_ = NewEngineContext();
    EXPECT_NE(ReadFile(LogsFolder() + "/test.log").find("last words"), std::string::npos);
}

// Type checks turn on only for a boolean true; a number, a string or no argument turns them off.
// setLogLevel with a string argument leaves level 0.
TEST_F(LogMgrTest, ScriptSwitchesLevelAndTypeChecking)
{
    struct Case {
        const char* call;
        bool typeCheck;
    } checks[] = {
        {"DIVALogMgr.setTypeCheckLuaParams(1)", false},
        {"DIVALogMgr.setTypeCheckLuaParams(true)", true},
        {"DIVALogMgr.setTypeCheckLuaParams('true')", false},
        {"DIVALogMgr.setTypeCheckLuaParams(true)", true},
        {"DIVALogMgr.setTypeCheckLuaParams()", false},
    };
    for (const Case& c : checks) {
        EXPECT_EQ(Run(c.call), "");
        EXPECT_EQ(LuaParamTypeCheckEnabled(), c.typeCheck) << c.call;
    }

    EXPECT_EQ(Run("DIVALogMgr.setLogLevel(2)"), "");
    EXPECT_EQ(Log()->Level(), 2u);
    EXPECT_EQ(Run("DIVALogMgr.setLogLevel('3')"), "");
    EXPECT_EQ(Log()->Level(), 0u);
}

// log writes its string without formatting, so %d appears as written.
TEST_F(LogMgrTest, LogWritesTheCustomMessageWithoutFrame)
{
    EXPECT_EQ(Console([&] { EXPECT_EQ(Run("DIVALogMgr.log('from script %d')"), ""); }), "from script %d\n");
    std::string console = Console([&] { EXPECT_EQ(Run("DIVALogMgr.log(5)"), ""); });
    EXPECT_NE(console.find("Param type mismatch at position 1: expected a 'string' but got a 'number'"),
              std::string::npos);
}

// The index is shown from one: index 5 of size 5 prints as 6 against [1, 5], and size 0 reports
// that nothing is reserved whatever the index.
TEST_F(LogMgrTest, VerifyIndexInRangeShowsTheIndexFromOne)
{
    struct Case {
        uint32_t index, size;
        bool ok;
        const char* output;
    } cases[] = {
        {4, 5, true, ""},
        {5, 5, false, "Index 6 is out of acceptable range [1, 5]\n"},
        {0, 0, false, "Nothing reserved\n"},
        {9, 0, false, "Nothing reserved\n"},
    };
    for (const Case& c : cases) {
        bool ok = true;
        EXPECT_EQ(Console([&] { ok = VerifyIndexInRange(c.index, c.size, nullptr); }), c.output);
        EXPECT_EQ(ok, c.ok);
    }
}

// A directory does not count as an existing file, and a relative path is reported made absolute
// against the current directory, with "sub/.." removed.
TEST_F(LogMgrTest, VerifyFileExistsNamesTheAbsolutePath)
{
    std::string file = documents_ + "/present.txt";
    std::ofstream(file) << "x";
    bool ok = false;
    EXPECT_EQ(Console([&] { ok = VerifyFileExists(file.c_str(), nullptr); }), "");
    EXPECT_TRUE(ok);

    EXPECT_EQ(Console([&] { ok = VerifyFileExists(documents_.c_str(), nullptr); }),
              "File not found: " + documents_ + "\n");
    EXPECT_FALSE(ok);

    std::string expected = (std::filesystem::current_path() / "missing.txt").string();
    EXPECT_EQ(Console([&] { ok = VerifyFileExists("sub/../missing.txt", nullptr); }),
              "File not found: " + expected + "\n");
    EXPECT_FALSE(ok);
}

}  // namespace
