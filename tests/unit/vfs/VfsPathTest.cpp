/*
 * Checks the path helpers that the virtual file system is built on. It covers normalizing
 * separators and dot components, counting shared prefixes by whole components, telling absolute
 * paths apart, and naming mounts. Through the VfsTest fixture it then covers resolving paths
 * against a working directory inside a zip mounted at a drive path, choosing between nested
 * mounts, and keeping the mount table when a mount fails.
 */
#include <gtest/gtest.h>

#include "support/VfsFixture.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// One input path and the exact string NormalizeFilePath must return for it.
struct PathCase {
    const char* input;
    const char* expected;
};

// Only a component that is exactly "." or ".." is resolved, and names that merely contain dots
// stay as they are. A path ending in a dot component keeps a trailing slash, as "C:/a/b/.."
// becoming "C:/a/" shows. A leading "//server" pair is kept whole.
TEST(VfsPath, NormalizeFilePathResolvesDotComponents)
{
    const PathCase cases[] = {
        {"C:\\g\\a\\b\\..\\c.txt", "C:/g/a/c.txt"},
        {"C:/../x", "C:/x"},                 // ".." below a drive root is dropped
        {"C:/a/b/..", "C:/a/"},
        {"C:/a/./b/.", "C:/a/b/"},
        {"./a", "a"},
        {"C:/g/.hidden/x", "C:/g/.hidden/x"},
        {"C:/g/..x/y", "C:/g/..x/y"},
        {"C:/g/abc./y", "C:/g/abc./y"},      // a dot ending a name is part of it
        {"C:/g/abc../y", "C:/g/abc../y"},
        {"C:/g/v1..2", "C:/g/v1..2"},
        {"/tmp/../x", "/x"},                 // rooted paths lose their first component too
        {"/../x", "/x"},
        {"/a/b/../../c", "/c"},
        {"//server/share/../x", "//server/x"},
        {"", ""},
    };
    // Streaming c.input names the failing case in the test output.
    for (const PathCase& c : cases)
        EXPECT_EQ(NormalizeFilePath(c.input), c.expected) << c.input;
}

// NormalizeDirPath turns backslashes into slashes and ends with exactly one slash, so an empty
// input becomes the root "/".
TEST(VfsPath, NormalizeDirPathEndsInSlash)
{
    EXPECT_EQ(NormalizeDirPath("C:\\g\\a"), "C:/g/a/");
    EXPECT_EQ(NormalizeDirPath("C:/g/a/"), "C:/g/a/");
    EXPECT_EQ(NormalizeDirPath(""), "/");
    EXPECT_EQ(NormalizeSeparators("a\\b/c\\"), "a/b/c/");
}

// The comparison ignores case, and the count stops after the last '/' both paths share. "C:/M/"
// against "c:/mx/" agrees on four characters but counts only 3, up to "C:/". When b ends exactly
// where a has a '/', that '/' still counts, giving 5 for "c:/m".
TEST(VfsPath, MatchPathPrefixCountsWholeComponents)
{
    struct Case {
        const char* a;
        const char* b;
        size_t expected;
    } cases[] = {
        {"C:/M/", "c:/m", 5},       // b ended right at a's '/'
        {"C:/M/", "c:/m/file", 5},
        {"C:/M/", "c:/mx/", 3},
        {"C:/g/m/sub/", "C:/g/m/", 7},
        {"", "C:/", 0},
        {"C:/", "", 0},
        {"C:/a/x.txt", "C:/a/b/", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchPathPrefix(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// A path is absolute if it starts with either slash, or if it has a drive colon even with no
// separator after it ("C:x"). An empty string counts as relative.
TEST(VfsPath, AbsolutePathsAndDirectoryParts)
{
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_TRUE(IsAbsolutePath("\\x"));
    EXPECT_TRUE(IsAbsolutePath("C:x"));
    EXPECT_FALSE(IsAbsolutePath("x/y"));
    EXPECT_FALSE(IsAbsolutePath(""));
    // DirectoryPartOf keeps everything up to and including the last separator, normalized to '/'.
    // A bare name has no directory part.
    EXPECT_EQ(DirectoryPartOf("a\\b/c.txt"), "a/b/");
    EXPECT_EQ(DirectoryPartOf("c.txt"), "");
}

// Init takes the last non-empty component of the mount path, so a bare drive root is named by its
// drive part "C:".
TEST(VfsPath, MountNameIsLastComponent)
{
    VirtualMount mount;
    mount.Init("C:/Game/mods/");
    EXPECT_EQ(mount.name, "mods");
    mount.Init("C:/");
    EXPECT_EQ(mount.name, "C:");
}

using VfsDrivePaths = VfsTest;

// A zip mounted at a drive path lets the working directory stand on a drive
// that this machine does not have.
TEST_F(VfsDrivePaths, ResolvesAgainstAWorkingDirectoryInsideAMount)
{
    // The archive has folder "b/" so that "b" can later become the working directory, which would
    // fail without it (see the missing-folder check at the end).
    MountZip(ZipBuilder().Folder("b/").Stored("b/f.txt", "f").Build(), "g.zip", "C:/g/");
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    // The working directory keeps the letters as given but gets '/' separators and a trailing
    // slash: "c:\g" becomes "c:/g/".
    ASSERT_EQ(vfs.SetWorkingDirectory("c:\\g"), 0);
    EXPECT_EQ(vfs.GetWorkingDirectory(), "c:/g/");
    EXPECT_EQ(vfs.GetAbsoluteFilePath("a\\b/../c.txt"), "c:/g/a/c.txt");
    EXPECT_EQ(vfs.GetAbsoluteDirPath("a"), "c:/g/a/");
    // An empty path resolves to the working directory itself, but a null path resolves to the root
    // "/" instead.
    EXPECT_EQ(vfs.GetAbsoluteFilePath(""), "c:/g/");
    EXPECT_EQ(vfs.GetAbsoluteFilePath(nullptr), "/");
    EXPECT_EQ(vfs.GetAbsoluteDirPath(nullptr), "/");
    EXPECT_EQ(vfs.GetRelativePath("D:\\x\\y.txt"), "D:/x/y.txt");  // another drive
    EXPECT_EQ(vfs.GetRelativePath(nullptr), "");

    // A relative working directory is resolved against the current one, giving "c:/g/b/" as
    // checked below.
    ASSERT_EQ(vfs.SetWorkingDirectory("b"), 0);
    // The target lies outside the working directory, so the relative form climbs out of "b/" with
    // "..".
    EXPECT_EQ(vfs.GetRelativePath("C:/g/x.txt"), "../x.txt");
    EXPECT_EQ(vfs.GetRelativePath("C:/g/b/f.txt"), "f.txt");
    EXPECT_EQ(RelativePathOf(""), "");
    EXPECT_EQ(CurrentDirectoryPath(), "c:/g/b/");

    // A folder the archive does not have cannot become the working directory.
    EXPECT_EQ(vfs.SetWorkingDirectory("C:/g/missing"), -1);
    // A failed SetWorkingDirectory leaves the previous working directory in place.
    EXPECT_EQ(vfs.GetWorkingDirectory(), "c:/g/b/");
}

// FindMount picks the longest mount path that matches whole components, ignoring case. This is why
// "C:/g/mx/" matches neither mount.
TEST_F(VfsDrivePaths, LongestMountWinsAndMountPathsIgnoreCase)
{
    MountZip(ZipBuilder().Stored("sub/x.txt", "outer").Build(), "outer.zip", "C:/g/m/");
    MountZip(ZipBuilder().Stored("x.txt", "inner").Build(), "inner.zip", "C:/g/m/sub/");
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    VirtualMount* inner = vfs.FindMount("C:/g/m/sub/x.txt");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->mountPath, "C:/g/m/sub/");
    VirtualMount* outer = vfs.FindMount("c:/G/M");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->mountPath, "C:/g/m/");
    EXPECT_EQ(vfs.FindMount("C:/g/mx/"), nullptr);
    EXPECT_TRUE(vfs.IsMountedPath("C:/G/M/SUB/y"));
    // "C:/g/" only contains mounts and lies under none of them.
    EXPECT_FALSE(vfs.IsMountedPath("C:/g/"));

    EXPECT_EQ(ReadAll("C:/g/m/sub/x.txt"), "inner");  // the inner mount shadows the outer one

    // Mounting again at the same path, in other letters, replaces the mount.
    MountZip(ZipBuilder().Stored("x.txt", "newer").Build(), "newer.zip", "c:/G/m/SUB");
    EXPECT_EQ(ReadAll("C:/g/m/sub/x.txt"), "newer");
    // Walking the mounts under "C:/g/" finds two, not three, which shows the re-mount replaced the
    // inner mount instead of adding one.
    int count = 0;
    for (VirtualMount* m = vfs.FindNextMountUnder("C:/g/", nullptr); m; m = vfs.FindNextMountUnder("C:/g/", m))
        ++count;
    EXPECT_EQ(count, 2);

    // Mounting null at a path removes that mount, which uncovers the outer archive's "sub/x.txt".
    // A null mount path fails with -1.
    EXPECT_EQ(vfs.MountVirtualDirectory("C:/g/m/sub/", nullptr), 0);
    EXPECT_EQ(ReadAll("C:/g/m/sub/x.txt"), "outer");
    EXPECT_EQ(vfs.MountVirtualDirectory(nullptr, nullptr), -1);
}

TEST_F(VfsDrivePaths, FailedMountLeavesTheTableAlone)
{
    MountZip(ZipBuilder().Stored("x.txt", "kept").Build(), "kept.zip", "C:/g/");
    // 300 bytes of 'j' hold no zip end record, so the mount fails. The missing file fails too, and
    // neither failure disturbs the mount already at "C:/g/".
    temp.WriteFile("junk.zip", std::string(300, 'j'));
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    EXPECT_EQ(vfs.MountVirtualDirectory("C:/g/", (temp / "junk.zip").c_str()), -1);
    EXPECT_EQ(vfs.MountVirtualDirectory("C:/g/", (temp / "absent.zip").c_str()), -1);
    EXPECT_EQ(ReadAll("C:/g/x.txt"), "kept");
}

}  // namespace
