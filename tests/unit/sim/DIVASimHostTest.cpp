/*
 * Checks DIVASim's script-facing host functions against a fake host. SetUp points the window,
 * display, console, cursor and shutdown slots of the engine context at lambdas that append to one
 * static HostJournal. Each test calls a DIVASim function from Lua and compares what the journal
 * recorded, what the script got back, or what a RecordingDesktop, log capture or fatal-error hook
 * saw. Results runs a chunk and turns its return values into one comma-joined string, so a single
 * comparison covers their count, types and order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/DIVALogMgr.h"
#include "gfx/DIVAGfxDevice.h"
#include "platform/Desktop.h"
#include "platform/ProcessInfo.h"
#include "sim/DIVASim.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/RecordingDesktop.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "vfs/UserFolders.h"

namespace {

// What the host's callbacks were called with, in order.
struct HostJournal {
    // Call names in order; console and cursor calls have their integer argument appended.
    std::vector<std::string> calls;
    // One entry per openWindow: the record when the host got one, nullopt when it got a null
    // pointer.
    std::vector<std::optional<DisplaySettings>> windowRecords;
    std::vector<std::string> windowTitles;
    std::vector<DisplaySettings> setModeRecords;
    // Returned by the display-mode getter; tests fill it, including its modes map, before calling.
    DisplaySettings currentMode;
    // The setter's answer, flipped by tests to show that it reaches the script.
    bool setModeAnswer = true;
};

// An engine context whose host slots all record into one journal.
class SimHostTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The journal is static and outlives each test, so it is reset here; the lambdas capture
        // nothing and can reach it only as a static member.
        journal = HostJournal{};
        EngineContext* context = CurrentEngineContext();
        context->HostEnterFullscreen = [] { journal.calls.push_back("enterFullscreen"); };
        context->HostExitFullscreen = [] { journal.calls.push_back("exitFullscreen"); };
        context->HostOpenWindow = [](const char* title, const DisplaySettings* settings) {
            journal.calls.push_back("openWindow");
            journal.windowTitles.push_back(title);
            journal.windowRecords.push_back(settings ? std::optional(*settings) : std::nullopt);
        };
        context->HostShowConsole = [](int show) { journal.calls.push_back("showConsole " + std::to_string(show)); };
        context->HostGetDisplayMode = [] {
            journal.calls.push_back("getDisplayMode");
            return journal.currentMode;
        };
        context->HostSetDisplayMode = [](DisplaySettings settings) {
            journal.calls.push_back("setDisplayMode");
            journal.setModeRecords.push_back(settings);
            return journal.setModeAnswer;
        };
        context->HostSetCursor = [](int cursor) { journal.calls.push_back("setCursor " + std::to_string(cursor)); };
        context->HostShutdown = [] { journal.calls.push_back("shutdown"); };
    }

    // The values a chunk returns, as Lua's tostring shows them, joined by ",".
    std::string Results(const std::string& chunk)
    {
        lua_State* state = L();
        // Remembers the stack height so every returned value lands above top and the stack is
        // restored on both the error and the success path.
        int top = lua_gettop(state);
        if (luaL_loadstring(state, chunk.c_str()) != 0 || lua_pcall(state, 0, LUA_MULTRET, 0) != 0) {
            std::string message = lua_tostring(state, -1);
            lua_settop(state, top);
            return "error: " + message;
        }
        const int last = lua_gettop(state);
        std::string text;
        // tostring stays on top; each pass pushes a copy of it and the value, calls it and pops
        // the string, so a chunk returning 1, true, nil yields "1,true,nil".
        lua_getglobal(state, "tostring");
        for (int i = top + 1; i <= last; ++i) {
            lua_pushvalue(state, -1);
            lua_pushvalue(state, i);
            lua_call(state, 1, 1);
            text += (i > top + 1 ? "," : "") + std::string(lua_tostring(state, -1));
            lua_pop(state, 1);
        }
        lua_settop(state, top);
        return text;
    }

    static inline HostJournal journal;
};

// A record whose every field differs from its default and from the others.
DisplaySettings DistinctRecord()
{
    DisplaySettings record;
    record.fullscreen = true;
    record.vsync = false;
    record.dx11 = true;
    record.displayName = "\\\\.\\DISPLAY2";
    record.frequency = 144;
    record.width = 2560;
    record.height = 1440;
    record.winFlags = 3;
    record.winShow = 5;
    record.winMinPositionX = -10;
    record.winMinPositionY = -20;
    record.winMaxPositionX = 30;
    record.winMaxPositionY = 40;
    record.winPositionX = 50;
    record.winPositionY = 60;
    record.winWidth = 1600;
    record.winHeight = 900;
    return record;
}

bool SameFields(const DisplaySettings& a, const DisplaySettings& b)
{
    // Compares every scalar and string field; the modes map is left out of the comparison.
    return a.fullscreen == b.fullscreen && a.vsync == b.vsync && a.dx11 == b.dx11 && a.displayName == b.displayName &&
           a.frequency == b.frequency && a.width == b.width && a.height == b.height && a.winFlags == b.winFlags &&
           a.winShow == b.winShow && a.winMinPositionX == b.winMinPositionX && a.winMinPositionY == b.winMinPositionY &&
           a.winMaxPositionX == b.winMaxPositionX && a.winMaxPositionY == b.winMaxPositionY &&
           a.winPositionX == b.winPositionX && a.winPositionY == b.winPositionY && a.winWidth == b.winWidth &&
           a.winHeight == b.winHeight;
}

TEST_F(SimHostTest, SetDisplayModeWithoutATableAnswersFalseAndLeavesTheHostAlone)
{
    // A string, a number and no argument all answer false without any host call.
    for (const char* call : {"DIVASim.setGfxDisplayMode('1280x720')", "DIVASim.setGfxDisplayMode(5)",
                             "DIVASim.setGfxDisplayMode()"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(Results(std::string("return ") + call), "false");
    }
    EXPECT_TRUE(journal.calls.empty());

    // A table goes to the host by value; the host's answer comes back.
    EXPECT_EQ(Results("return DIVASim.setGfxDisplayMode({width = 800, bFullscreen = true})"), "true");
    journal.setModeAnswer = false;
    EXPECT_EQ(Results("return DIVASim.setGfxDisplayMode({})"), "false");
    ASSERT_EQ(journal.setModeRecords.size(), 2u);
    EXPECT_EQ(journal.setModeRecords[0].width, 800);
    // Height was left out of the table and takes 720 from the table defaults.
    EXPECT_EQ(journal.setModeRecords[0].height, 720);
    EXPECT_TRUE(journal.setModeRecords[0].fullscreen);

    // An empty slot answers nothing at all.
    CurrentEngineContext()->HostSetDisplayMode = nullptr;
    EXPECT_EQ(Results("return select('#', DIVASim.setGfxDisplayMode({}))"), "0");
}

TEST_F(SimHostTest, CurrentDisplayModeCarriesEveryKeyAndReadsBackUnchanged)
{
    journal.currentMode = DistinctRecord();
    // The host record becomes a table with exactly the 17 keys below; the modes map is not among
    // them.
    ASSERT_EQ(Run("mode = DIVASim.getGfxCurrentDisplayMode()"), "");
    const struct {
        const char* key;
        const char* value;
    } keys[] = {
        {"bFullscreen", "true"},     {"bVsync", "false"},         {"dx11", "true"},
        {"sDisplay", "\\\\.\\DISPLAY2"}, {"iFrequency", "144"},   {"width", "2560"},
        {"height", "1440"},          {"winFlags", "3"},           {"winShow", "5"},
        {"winMinPositionX", "-10"},  {"winMinPositionY", "-20"},  {"winMaxPositionX", "30"},
        {"winMaxPositionY", "40"},   {"winPositionX", "50"},      {"winPositionY", "60"},
        {"winWidth", "1600"},        {"winHeight", "900"},
    };
    for (const auto& key : keys)
        EXPECT_EQ(Results(std::string("return mode.") + key.key), key.value) << key.key;
    // Counting pairs shows that no extra key, such as a modes list, is present.
    EXPECT_EQ(Results("local n = 0 for _ in pairs(mode) do n = n + 1 end return n"), "17");
    EXPECT_EQ(Results("return type(mode.bVsync), type(mode.sDisplay), type(mode.width)"), "boolean,string,number");

    // The table a script was given reads back into the same record.
    ASSERT_EQ(Run("DIVASim.setGfxDisplayMode(mode)"), "");
    ASSERT_EQ(journal.setModeRecords.size(), 1u);
    EXPECT_TRUE(SameFields(journal.setModeRecords[0], DistinctRecord()));

    CurrentEngineContext()->HostGetDisplayMode = nullptr;
    EXPECT_EQ(Results("return select('#', DIVASim.getGfxCurrentDisplayMode())"), "0");
}

TEST_F(SimHostTest, DeviceDisplayModesListTheHostsMapInOrder)
{
    DisplayModeMap& modes = journal.currentMode.modes;
    // Inserted out of order: display names, mode sizes and the rates of 1280x720 (144, 60, 75) all
    // come back ascending, and the empty name sorts first and reads as nil.
    modes["\\\\.\\DISPLAY2"][{1920, 1080}] = {60};
    modes["\\\\.\\DISPLAY1"][{1280, 720}] = {144, 60, 75};
    modes["\\\\.\\DISPLAY1"][{800, 600}] = {60};
    // A mode with no rates is still listed, with nothing after the @.
    modes["\\\\.\\DISPLAY1"][{1280, 1024}] = {};
    modes[""][{640, 480}] = {30};
    ASSERT_EQ(Run("list = DIVASim.getGfxDeviceDisplayModes()"), "");
    // Every display, every mode and every rate, flattened in the listed order.
    EXPECT_EQ(Results(R"(
        local parts = {}
        for i, display in ipairs(list) do
            parts[#parts + 1] = tostring(display.name) .. ":"
            for _, mode in ipairs(display.modes) do
                parts[#parts + 1] = mode.width .. "x" .. mode.height .. "@" .. table.concat(mode.frequencys, "/")
            end
        end
        return #list, table.concat(parts, " "))"),
              "3,nil: 640x480@30 \\\\.\\DISPLAY1: 800x600@60 1280x720@60/75/144 1280x1024@ \\\\.\\DISPLAY2: "
              "1920x1080@60");

    // Without the slot this function still returns a table, just an empty one, unlike the other
    // getters, which return nothing.
    CurrentEngineContext()->HostGetDisplayMode = nullptr;
    EXPECT_EQ(Results("local list = DIVASim.getGfxDeviceDisplayModes() return type(list), #list"), "table,0");
}

TEST_F(SimHostTest, OpenWindowPassesARecordOnlyForATable)
{
    // bFullscreen = 1 is not the boolean true, so it stays false; 1024.9 truncates to 1024, and a
    // negative winShow is kept.
    ASSERT_EQ(Run("DIVASim.openWindow('Game', {bVsync = true, bFullscreen = 1, width = 1024.9, winShow = -3})"), "");
    // A number, or no second argument, gives the host a null record.
    ASSERT_EQ(Run("DIVASim.openWindow('Numbered', 42)"), "");
    ASSERT_EQ(Run("DIVASim.openWindow('Bare')"), "");
    EXPECT_EQ(journal.windowTitles, (std::vector<std::string>{"Game", "Numbered", "Bare"}));
    ASSERT_EQ(journal.windowRecords.size(), 3u);
    EXPECT_FALSE(journal.windowRecords[1].has_value());
    EXPECT_FALSE(journal.windowRecords[2].has_value());

    // Left-out keys take the table's defaults; only the boolean true counts as true.
    ASSERT_TRUE(journal.windowRecords[0].has_value());
    DisplaySettings expected;
    expected.vsync = true;
    // displayName and height come from the table defaults because the script left them out.
    expected.displayName = "\\\\.\\DISPLAY1";
    expected.width = 1024;
    expected.height = 720;
    expected.winShow = -3;
    EXPECT_TRUE(SameFields(*journal.windowRecords[0], expected));
    EXPECT_TRUE(journal.windowRecords[0]->modes.empty());

    // The title is checked even with type checking off.
    Registry<DIVALogMgr>()->SetTypeCheckLuaParams(false);
    // A non-string or missing title makes openWindow return without calling the host, so there are
    // still three titles.
    ASSERT_EQ(Run("DIVASim.openWindow(7, {})"), "");
    ASSERT_EQ(Run("DIVASim.openWindow()"), "");
    EXPECT_EQ(journal.windowTitles.size(), 3u);
}

TEST_F(SimHostTest, WindowRequestsReachTheirSlots)
{
    // showConsole passes 1 only for the boolean true, so 1 and no argument both give 0. setCursor
    // reads only numbers, so no argument and the string '3' both give 0.
    const struct {
        const char* call;
        const char* recorded;
    } rows[] = {
        {"DIVASim.enterFullscreenMode()", "enterFullscreen"},
        {"DIVASim.exitFullscreenMode()", "exitFullscreen"},
        {"DIVASim.showConsole(true)", "showConsole 1"},
        {"DIVASim.showConsole(1)", "showConsole 0"},
        {"DIVASim.showConsole()", "showConsole 0"},
        {"DIVASim.setCursor(3)", "setCursor 3"},
        {"DIVASim.setCursor()", "setCursor 0"},
        {"DIVASim.setCursor('3')", "setCursor 0"},
        {"DIVASim.shutdown()", "shutdown"},
    };
    for (const auto& row : rows) {
        journal.calls.clear();
        ASSERT_EQ(Run(row.call), "") << row.call;
        EXPECT_EQ(journal.calls, std::vector<std::string>{row.recorded}) << row.call;
    }
    // Empty slots call nothing.
    EngineContext* context = CurrentEngineContext();
    // Keeps only the print slot and the registry, so Run still works and prints while every host
    // slot is empty.
    EngineContext emptied{};
    emptied.HostPrint = context->HostPrint;
    emptied.registry = context->registry;
    *context = emptied;
    journal.calls.clear();
    for (const auto& row : rows)
        ASSERT_EQ(Run(row.call), "") << row.call;
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(SimHostTest, VisitUrlHandsTheTextToTheOpenerAsOneArgument)
{
    RecordingDesktop desktop;
    const std::string url = "https://example.test/a b?q=1&r=2;echo $(id) 'x'";
    // The text, with spaces, query separators and shell punctuation, is set as a global so the
    // script passes it untouched.
    lua_pushstring(L(), url.c_str());
    lua_setglobal(L(), "url");
    ASSERT_EQ(Run("DIVASim.visitURL(url)"), "");
    ASSERT_EQ(Run("DIVASim.visitURL()"), "");
    // The opener gets the whole text as one argument without splitting on spaces, and a missing
    // argument becomes an empty one.
    EXPECT_EQ(desktop.launched, (std::vector<std::vector<std::string>>{{"xdg-open", url}, {"xdg-open", ""}}));

    // Without a session nothing starts; the request is logged.
    desktop.launched.clear();
    desktop.session = false;
    LogCapture log;
    ASSERT_EQ(Run("DIVASim.visitURL('https://example.test/')"), "");
    EXPECT_TRUE(desktop.launched.empty());
    EXPECT_EQ(log.lines, std::vector<std::string>{"No desktop session: not opening 'https://example.test/'"});
}

TEST_F(SimHostTest, ShowLogFolderFlushesTheLogAndOpensItsFolder)
{
    TempDir documents;
    // Points the documents variable at a temp dir before the log file starts.
    ScopedEnv env("XDG_DOCUMENTS_DIR", documents.Path().c_str());
    DIVALogMgr* log = Registry<DIVALogMgr>();
    ASSERT_TRUE(log->StartLogFile("flush.log"));
    LogText(nullptr, "written before the folder opened");
    RecordingDesktop desktop;
    ASSERT_EQ(Run("DIVASim.showLogFolder()"), "");
    // The opened folder must be the one UserFolders::Logs names, and the file read from it must
    // already hold the line, which shows showLogFolder flushed before opening.
    const std::string folder = UserFolders::Logs();
    EXPECT_EQ(desktop.launched, (std::vector<std::vector<std::string>>{{"xdg-open", folder}}));
    std::ifstream file(folder + "/flush.log");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("written before the folder opened"), std::string::npos) << text;
    log->CloseLogFile();
}

TEST_F(SimHostTest, CopyToClipboardKeepsTheText)
{
    {
        RecordingDesktop desktop;
        ASSERT_EQ(Run("DIVASim.copyToClipboard('copied text')"), "");
        EXPECT_EQ(desktop.clipboard, "copied text");
        ASSERT_EQ(Run("DIVASim.copyToClipboard()"), "");
        EXPECT_EQ(desktop.clipboard, "");
    }
    // The system desktop keeps the text in the process.
    platform::Desktop& installed = platform::CurrentDesktop();
    // Installing null leaves the system desktop in charge; it keeps the clipboard text in the
    // process, where it is read back directly.
    platform::InstallDesktop(nullptr);
    ASSERT_EQ(Run("DIVASim.copyToClipboard('kept here')"), "");
    EXPECT_EQ(platform::SystemDesktop().ClipboardText(), "kept here");
    // Reinstalls whatever desktop was current so later tests see it.
    platform::InstallDesktop(&installed);
}

TEST_F(SimHostTest, CrashReachesTheFatalErrorHook)
{
    // Static so the captureless hook can reach it; cleared because it outlives each test.
    static std::vector<std::string> reasons;
    reasons.clear();
    DIVAGfxDevice::FatalErrorHook previous =
        DIVAGfxDevice::SetFatalErrorHook([](const char* reason) { reasons.push_back(reason); });
    {
        LogCapture log;
        ASSERT_EQ(Run("DIVASim.crash()"), "");
        ASSERT_EQ(reasons.size(), 1u);
        // The reason the hook received is also the single logged line.
        EXPECT_EQ(log.lines, reasons);
    }
    // Without a hook the engine only logs: it never ends the process itself.
    DIVAGfxDevice::SetFatalErrorHook(nullptr);
    LogCapture log;
    ASSERT_EQ(Run("DIVASim.crash()"), "");
    // With no hook, the same single reason is logged again and the run still returns normally.
    EXPECT_EQ(log.lines, reasons);
    DIVAGfxDevice::SetFatalErrorHook(previous);
}

TEST_F(SimHostTest, MemoryUsageScalesByTheUnitLetter)
{
    // 3 MiB of texture memory: 'K' or 'kilo' divide by 1024 to give 3072, and 'M' or 'mega' divide
    // by 1048576 to give 3. 'G', unknown text, the empty string, no argument, a number and a table
    // all leave bytes.
    RegistryGetOrCreate<DIVAGfxDevice>()->gpuMemory = 3 * 1048576;
    const struct {
        const char* argument;
        double texture;
    } rows[] = {
        {"'K'", 3072}, {"'kilo'", 3072}, {"'M'", 3}, {"'mega'", 3}, {"'B'", 3145728},
        {"'bytes'", 3145728}, {"'G'", 3145728}, {"'x'", 3145728}, {"''", 3145728}, {"", 3145728},
        {"1024", 3145728}, {"{}", 3145728},
    };
    // The expected number is formatted through Lua as well, so both sides print in Lua's number
    // style.
    for (const auto& row : rows)
        EXPECT_EQ(Results(std::string("return DIVASim.getMemoryUsage(") + row.argument + ").texture"),
                  Results("return " + std::to_string(row.texture)))
            << row.argument;
}

TEST_F(SimHostTest, MemoryUsageReportsLuaGpuAndProcessFigures)
{
    RegistryGetOrCreate<DIVAGfxDevice>()->gpuMemory = 4096;
    ASSERT_EQ(Run("usage = DIVASim.getMemoryUsage()"), "");
    uint64_t virtualBytes = 0, residentBytes = 0;
    // The platform reader must succeed, with a nonzero resident size and a virtual size no smaller
    // than it.
    ASSERT_TRUE(platform::ReadMemoryUse(virtualBytes, residentBytes));
    EXPECT_GT(residentBytes, 0u);
    EXPECT_GE(virtualBytes, residentBytes);
    // Exactly six keys; texture equals gpuMemory, and total minus lua leaves just that texture
    // figure.
    EXPECT_EQ(Results("local keys = {} for k in pairs(usage) do keys[#keys + 1] = k end table.sort(keys) "
                      "return table.concat(keys, ' ')"),
              "_luagc_count _sys_rss _sys_vs lua texture total");
    EXPECT_EQ(Results("return usage.texture, usage.total - usage.lua"), "4096,4096");
    EXPECT_EQ(Results("return usage.lua > 0, usage._luagc_count >= 0 and usage._luagc_count < 1024"), "true,true");
    EXPECT_EQ(Results("return usage._sys_rss > 0, usage._sys_vs >= usage._sys_rss"), "true,true");
    // Asking in kilobytes scales the process figures too, so rss drops below the byte figure.
    EXPECT_EQ(Results("local k = DIVASim.getMemoryUsage('K') return k._sys_rss < usage._sys_rss"), "true");
}

TEST_F(SimHostTest, PlatformFactsAndFocus)
{
    // Both platform flags are fixed answers: false and true.
    EXPECT_EQ(Results("return DIVASim.isTwitchEnabled(), DIVASim.isDXEnabled()"), "false,true");
    DIVASim* sim = Registry<DIVASim>();
    ASSERT_EQ(Run("DIVASim.setFocus(0.25, -2, 3, 4)"), "");
    EXPECT_EQ(std::vector<float>(sim->focus, sim->focus + 4), (std::vector<float>{0.25f, -2, 3, 4}));
    // No arguments reset focus to 0, 0, 1, 1, not to all zeros.
    ASSERT_EQ(Run("DIVASim.setFocus()"), "");
    EXPECT_EQ(std::vector<float>(sim->focus, sim->focus + 4), (std::vector<float>{0, 0, 1, 1}));
}

}  // namespace
