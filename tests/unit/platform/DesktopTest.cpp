/*
 * Checks the platform desktop layer: whether a graphical session exists, how OpenWithDesktop hands
 * text to the opener, and that the system launcher runs programs without a shell and keeps
 * clipboard text. RecordingDesktop records each launch's argument list and can be set to report no
 * session or to fail launching, while SystemDesktop() works against the real environment.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Desktop.h"
#include "support/RecordingDesktop.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

TEST(Desktop, SessionNeedsADisplayVariableThatIsNotEmpty)
{
    // A session exists when DISPLAY or WAYLAND_DISPLAY holds text; an empty value counts the same
    // as an unset one.
    const struct {
        const char* display;
        const char* wayland;
        bool session;
    } rows[] = {
        {nullptr, nullptr, false}, {"", "", false},          {":0", nullptr, true},
        {nullptr, "wayland-0", true}, {"", "wayland-0", true}, {":1", "", true},
    };
    for (const auto& row : rows) {
        // Rows with nullptr are printed as unset in the failure message.
        ScopedEnv display("DISPLAY", row.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", row.wayland);
        EXPECT_EQ(platform::SystemDesktop().HasSession(), row.session)
            << (row.display ? row.display : "unset") << " / " << (row.wayland ? row.wayland : "unset");
    }
}

TEST(Desktop, OpeningRunsTheOpenerWithTheTextAsItsOnlyArgument)
{
    RecordingDesktop desktop;
    // The text goes through as one argument even with a space in it.
    EXPECT_EQ(platform::OpenWithDesktop("/home/user/my logs"), platform::OpenOutcome::Started);
    // With launches false the next launch is reported as Failed, yet the attempt is still
    // recorded.
    desktop.launches = false;
    // Text starting with a dash or holding shell syntax is passed on unchanged.
    EXPECT_EQ(platform::OpenWithDesktop("-x; y"), platform::OpenOutcome::Failed);
    EXPECT_EQ(desktop.launched,
              (std::vector<std::vector<std::string>>{{"xdg-open", "/home/user/my logs"}, {"xdg-open", "-x; y"}}));

    desktop.launched.clear();
    // Without a session OpenWithDesktop returns NoSession before launching anything.
    desktop.session = false;
    EXPECT_EQ(platform::OpenWithDesktop("https://example.test/"), platform::OpenOutcome::NoSession);
    EXPECT_TRUE(desktop.launched.empty());
}

// The system launcher passes each entry to the program unchanged: a name full
// of shell syntax becomes one file, and nothing it spells out runs.
TEST(Desktop, SystemLaunchPassesArgumentsWithoutAShell)
{
    TempDir dir;
    const std::string name = "a b;touch injected $(touch sub) 'q' \"d\" *";
    ASSERT_TRUE(platform::SystemDesktop().Launch({"touch", dir / name}));
    // Launch may return before touch has run, so the test polls for the file for up to ten
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!dir.Exists(name) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(dir.Exists(name));
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        entries.push_back(entry.path().filename().string());
    // Exactly one entry: none of the embedded commands created injected or sub, and the star
    // expanded to nothing.
    EXPECT_EQ(entries, std::vector<std::string>{name});

    // A program that cannot be found, or an empty argument list, makes Launch return false.
    EXPECT_FALSE(platform::SystemDesktop().Launch({"corvanta-no-such-program-here"}));
    EXPECT_FALSE(platform::SystemDesktop().Launch({}));
}

TEST(Desktop, SystemClipboardKeepsTheLastText)
{
    platform::Desktop& desktop = platform::SystemDesktop();
    // The second text replaces the first, line break included.
    desktop.SetClipboardText("first");
    desktop.SetClipboardText("second line\nwith a break");
    EXPECT_EQ(desktop.ClipboardText(), "second line\nwith a break");
}

}  // namespace
