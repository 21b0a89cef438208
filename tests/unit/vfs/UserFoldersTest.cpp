/*
 * Table-driven checks of how UserFolders derives the documents folder from XDG_DOCUMENTS_DIR and
 * HOME, and that the company, game and logs folders hang below it. A second test creates the whole
 * logs chain under a fresh temporary home.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/ScopedEnv.h"
#include "vfs/UserFolders.h"

namespace {

TEST(UserFolders, FoldersFollowTheDocumentsFolder)
{
    struct Case {
        const char* documents;  // XDG_DOCUMENTS_DIR, or null for unset
        const char* home;
        const char* expected;   // documents folder
    } cases[] = {
        {"/data/docs", "/home/u", "/data/docs"},
        {"/data/docs/", "/home/u", "/data/docs"},
        {"relative/docs", "/home/u", "/home/u/Documents"},  // a relative setting is ignored
        {"", "/home/u/", "/home/u/Documents"},
        {nullptr, "/home/u", "/home/u/Documents"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    // Both variables are set inside the loop body, so each case sees only its own values.
    for (const Case& c : cases) {
        ScopedEnv documents("XDG_DOCUMENTS_DIR", c.documents);
        ScopedEnv home("HOME", c.home);
        std::string expected = c.expected;
        // The expected folder labels any failure, since the cases have no other name.
        SCOPED_TRACE(expected);
        EXPECT_EQ(UserFolders::Documents(), expected);
        if (expected.empty()) {
            // No folder at all rather than folders at the root of the file system.
            EXPECT_EQ(UserFolders::Logs(), "");
            EXPECT_FALSE(UserFolders::CreateLogs());
        } else {
            EXPECT_EQ(UserFolders::Company(), expected + "/Qorv");
            EXPECT_EQ(UserFolders::Game(), expected + "/Qorv/Corvanta");
            EXPECT_EQ(UserFolders::Logs(), expected + "/Qorv/Corvanta/logs");
        }
    }
}

TEST(UserFolders, CreateLogsFolderMakesTheWholeChain)
{
    // mkdtemp replaces the XXXXXX suffix in place and creates the folder, so pattern then holds
    // the real path used as HOME.
    char pattern[] = "/tmp/corvanta-home-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::string home = pattern;
    {
        ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
        ScopedEnv homeEnv("HOME", home.c_str());
        EXPECT_TRUE(UserFolders::CreateLogs());
        EXPECT_TRUE(std::filesystem::is_directory(home + "/Documents/Qorv/Corvanta/logs"));
        EXPECT_TRUE(UserFolders::CreateLogs());  // again: already there
    }
    // Removed after the inner scope has closed both ScopedEnv objects.
    std::filesystem::remove_all(home);
}

}  // namespace
