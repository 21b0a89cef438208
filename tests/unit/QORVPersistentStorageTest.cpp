/*
 * Checks how QORVPersistentStorage derives its folders from XDG_DOCUMENTS_DIR and HOME. Each case
 * sets both variables through ScopedEnv, which restores them at the end of the loop body, then
 * compares the documents folder and the company, game and logs folders built beneath it. A second
 * test creates the logs chain inside a fresh home folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "qorv/QORVPersistentStorage.h"

namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    // Only the name pointer is kept, so the string must outlive the object.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The old value is copied because the pointer getenv returns may not survive the setenv
        // that follows.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Puts back the earlier value, or removes a variable that was unset before.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(QORVPersistentStorage, FoldersFollowTheDocumentsFolder)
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
    for (const Case& c : cases) {
        ScopedEnv documents("XDG_DOCUMENTS_DIR", c.documents);
        ScopedEnv home("HOME", c.home);
        std::string expected = c.expected;
        // Labels any failure with the expected folder.
        SCOPED_TRACE(expected);
        EXPECT_EQ(QORVPersistentStorage::GetDocumentsFolder(), expected);
        if (expected.empty()) {
            // No folder at all rather than folders at the root of the file system.
            EXPECT_EQ(QORVPersistentStorage::GetLogsFolder(), "");
            EXPECT_FALSE(QORVPersistentStorage::CreateLogsFolder());
        } else {
            EXPECT_EQ(QORVPersistentStorage::GetCompanyFolder(), expected + "/Qorv");
            EXPECT_EQ(QORVPersistentStorage::GetGameFolder(), expected + "/Qorv/Corvanta");
            EXPECT_EQ(QORVPersistentStorage::GetLogsFolder(), expected + "/Qorv/Corvanta/logs");
        }
    }
}

TEST(QORVPersistentStorage, CreateLogsFolderMakesTheWholeChain)
{
    // A unique home folder keeps the test from creating folders in the real documents folder.
    char pattern[] = "/tmp/corvanta-home-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::string home = pattern;
    {
        ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
        ScopedEnv homeEnv("HOME", home.c_str());
        EXPECT_TRUE(QORVPersistentStorage::CreateLogsFolder());
        EXPECT_TRUE(std::filesystem::is_directory(home + "/Documents/Qorv/Corvanta/logs"));
        // A second call succeeds when the folders already exist.
        EXPECT_TRUE(QORVPersistentStorage::CreateLogsFolder());  // again: already there
    }
    // Removed after both variables are restored; remove_all without an error_code throws on
    // failure.
    std::filesystem::remove_all(home);
}

}  // namespace
