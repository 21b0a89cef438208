/*
 * Drives the file functions that scripts see as DIVAFileSystem, and the native CopyPath,
 * RemoveFile and RemoveDirectoryTree, against a fresh temporary directory. The fixture hands its
 * path to scripts as the global T and restores the working directory and the temp/zip/ mount after
 * each test. The tests cover listing, copying, deleting, links, archive mounts shadowing real
 * folders, and path conversion relative to the working directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/ZipFixture.h"
#include "data/DIVAFileSystem.h"
#include "vfs/FileOperations.h"
#include "vfs/VirtualFileSystem.h"

namespace {

class DIVAFileSystemTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Saved so a test that changes the working directory does not carry it into later tests.
        saved_ = VirtualFileSystem::Instance().GetWorkingDirectory();
        lua_pushstring(L(), temp.Path().c_str());
        lua_setglobal(L(), "T");
    }
    void TearDown() override
    {
        VirtualFileSystem::Instance().SetWorkingDirectory(saved_.c_str());
        // Mounting nothing at temp/zip/ clears any mount that a test left behind if it stopped
        // before its own cleanup.
        VirtualFileSystem::Instance().MountVirtualDirectory((temp / "zip/").c_str(), nullptr);
        EngineTest::TearDown();
    }

    TempDir temp;
    std::string saved_;
};

TEST_F(DIVAFileSystemTest, ListsCopiesAndDeletesAsScriptsExpect)
{
    temp.WriteFile("a.txt", "A");
    temp.WriteFile("b.txt", "B");
    // affirmPath creates both missing levels, so the listing below sees exactly one folder, "sub".
    ASSERT_EQ(Run("DIVAFileSystem.affirmPath(T .. 'sub/deeper/')"), "");
    temp.WriteFile("sub/deeper/c.txt", "C");
    // Listing a missing folder gives nil and leaves the working directory as it was. deleteFile
    // returns true for a missing file, and for a folder, which it leaves in place; deleteDirectory
    // returns true for a file, which it leaves in place. A non-empty folder goes only when the
    // second argument is true; the number 1 is not enough.
    EXPECT_EQ(Run(R"(
        local fs = DIVAFileSystem
        local dirs = fs.listDirectories(T)
        assert(#dirs == 1 and dirs[1] == "sub")
        local files = fs.listFiles(T)
        table.sort(files)
        assert(#files == 2 and files[1] == "a.txt" and files[2] == "b.txt")

        local before = fs.getWorkingDirectory()
        assert(fs.listFiles(T .. "missing/") == nil and fs.getWorkingDirectory() == before)

        assert(fs.checkFileExists(T .. "a.txt") and not fs.checkFileExists(T .. "sub"))
        assert(fs.checkPathExists(T .. "sub") and not fs.checkPathExists(T .. "a.txt"))

        assert(fs.copy(T .. "sub", T .. "copy/of/sub") == true)
        assert(fs.checkFileExists(T .. "copy/of/sub/deeper/c.txt"))
        assert(fs.copy(T .. "nothing", T .. "x") == false)

        assert(fs.deleteFile(T .. "missing.txt") == true)
        assert(fs.deleteFile(T .. "sub") == true and fs.checkPathExists(T .. "sub"))
        assert(fs.deleteDirectory(T .. "a.txt") == true and fs.checkFileExists(T .. "a.txt"))
        assert(fs.deleteDirectory(T .. "copy") == false)
        assert(fs.deleteDirectory(T .. "copy", 1) == false)
        assert(fs.deleteDirectory(T .. "copy", true) == true and not fs.checkPathExists(T .. "copy"))

        assert(fs.rename(T .. "b.txt", T .. "renamed.txt"))
        assert(fs.checkFileExists(T .. "renamed.txt") and not fs.checkFileExists(T .. "b.txt"))
    )"), "");
}

TEST_F(DIVAFileSystemTest, RecursiveDeleteRemovesLinksWithoutFollowingThem)
{
    TempDir outside;
    outside.WriteFile("keep/precious.txt", "keep me");
    temp.WriteFile("tree/inner/file.txt", "x");
    // One link points to a folder outside, one to a file outside, and one dangles. The recursive
    // delete must remove each link itself and never descend through one.
    ASSERT_EQ(::symlink((outside / "keep").c_str(), (temp / "tree/inner/link").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "keep/precious.txt").c_str(), (temp / "tree/filelink").c_str()), 0);

    ASSERT_EQ(::symlink((temp / "gone").c_str(), (temp / "tree/inner/dangling").c_str()), 0);
    EXPECT_EQ(Run("assert(DIVAFileSystem.deleteDirectory(T .. 'tree', true))"), "");
    EXPECT_FALSE(temp.Exists("tree"));
    // The target still holds its text, so the delete did not follow the links.
    EXPECT_EQ(outside.ReadFile("keep/precious.txt"), "keep me");

    // A tree copy skips links instead of copying what they point at.
    temp.WriteFile("src/own.txt", "own");
    ASSERT_EQ(::symlink((outside / "keep").c_str(), (temp / "src/link").c_str()), 0);
    EXPECT_EQ(Run("assert(DIVAFileSystem.copy(T .. 'src', T .. 'dst'))"), "");
    EXPECT_TRUE(temp.Exists("dst/own.txt"));
    EXPECT_FALSE(temp.Exists("dst/link"));
}

TEST_F(DIVAFileSystemTest, MountedArchivesAreReadOnlyAndStatMissing)
{
    // A stored (uncompressed) entry, read back through io.open once the archive is mounted.
    ZipImage zip = ZipBuilder().Stored("inside.txt", "zipped text").Build();
    temp.WriteFile("data.zip", std::string(zip.bytes.begin(), zip.bytes.end()));
    // Mounted entries open for reading, but stat as missing. So checkFileExists is false,
    // deleteFile reports success with nothing removed, and rename fails. Mounting with no archive
    // then removes the mount.
    EXPECT_EQ(Run(R"(
        local fs = DIVAFileSystem
        assert(fs.mountVirtualDirectory(T .. "zip/", T .. "data.zip"))
        assert(fs.checkFileExists(T .. "zip/inside.txt") == false)
        local f = assert(io.open(T .. "zip/inside.txt", "r"))
        assert(f:read("*a") == "zipped text")
        f:close()
        -- zip entries stat as missing: there is no file to delete
        assert(fs.deleteFile(T .. "zip/inside.txt") == true)
        assert(fs.rename(T .. "zip/inside.txt", T .. "out.txt") == false)
        assert(fs.mountVirtualDirectory(T .. "zip/"))
    )"), "");
}

// A copy whose bytes do not all reach the destination is no copy.
TEST_F(DIVAFileSystemTest, CopyReportsAFailedWrite)
{
    // /dev/full accepts the open but fails every write, so a 5000-byte copy to it must report
    // failure.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    temp.WriteFile("src.bin", std::string(5000, 'x'));
    EXPECT_FALSE(CopyPath((temp / "src.bin").c_str(), "/dev/full"));
    // The same source copies fine to a real file, so the failure above came from the write.
    EXPECT_TRUE(CopyPath((temp / "src.bin").c_str(), (temp / "dst.bin").c_str()));
    EXPECT_EQ(temp.ReadFile("dst.bin"), std::string(5000, 'x'));
}

// An archive that reports "real.txt" as a file and "empty" as a folder, as
// package mounts answer stat queries.
class StatOnlyArchive : public MountableArchive {
public:
    // Opens nothing; only Stat answers. Every path other than real.txt stats as a directory, and
    // only "empty" and "empty/" also exist.
    std::unique_ptr<ArchiveStream> OpenStream(const std::string&) override { return nullptr; }
    int Stat(const std::string& localPath, VfsStatRecord& record) override
    {
        record.exists = localPath == "real.txt" || localPath == "empty" || localPath == "empty/";
        record.isDirectory = localPath != "real.txt";
        return 0;
    }
};

// A mount shadows the real folder under it, however the path to it is spelt:
// relative to a working directory inside the mount, through "..", or with
// backslashes. Nothing there is renamed or deleted.
TEST_F(DIVAFileSystemTest, MountsShadowRealFilesWhateverThePathSpelling)
{
    // Real files under m/, which the archive mounted there covers.
    temp.WriteFile("m/real.txt", "shadowed");
    ASSERT_EQ(VirtualFileSystem::Instance().CreateDirectories((temp / "m/empty/").c_str()), 0);
    ZipImage zip = ZipBuilder().Stored("inside.txt", "zipped").Build();
    temp.WriteFile("data.zip", std::string(zip.bytes.begin(), zip.bytes.end()));
    // The same shadowed file is reached three ways: through a ".." after a folder that does not
    // exist, with backslashes, and relative to a working directory inside the mount. Each rename
    // must fail.
    EXPECT_EQ(Run(R"(
        local fs = DIVAFileSystem
        assert(fs.mountVirtualDirectory(T .. "m/", T .. "data.zip"))
        assert(fs.rename(T .. "x/../m/real.txt", T .. "out1.txt") == false)
        assert(fs.rename((T:gsub("/", "\\")) .. "m\\real.txt", T .. "out2.txt") == false)
        assert(fs.setWorkingDirectory(T .. "m/"))
        assert(fs.rename("real.txt", T .. "out3.txt") == false)
        assert(fs.setWorkingDirectory(T))
        assert(fs.mountVirtualDirectory(T .. "m/"))
    )"), "");
    EXPECT_EQ(temp.ReadFile("m/real.txt"), "shadowed");

    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    // With StatOnlyArchive over m/, the native removers see its answers and must refuse every
    // spelling, leaving the real file and folder beneath it untouched.
    ASSERT_EQ(vfs.MountArchive((temp / "m/").c_str(), std::make_unique<StatOnlyArchive>()), 0);
    EXPECT_FALSE(RemoveFile((temp / "x/../m/real.txt").c_str()));
    EXPECT_FALSE(RemoveDirectoryTree((temp / "x/../m/empty").c_str(), false, false));
    ASSERT_EQ(vfs.SetWorkingDirectory((temp / "m/").c_str()), 0);
    EXPECT_FALSE(RemoveFile("real.txt"));
    EXPECT_FALSE(RemoveDirectoryTree("empty", true, true));
    ASSERT_EQ(vfs.SetWorkingDirectory(temp.Path().c_str()), 0);
    // Mounting nullptr removes the mount; the real file and folder are then checked as unchanged.
    vfs.MountArchive((temp / "m/").c_str(), nullptr);
    EXPECT_EQ(temp.ReadFile("m/real.txt"), "shadowed");
    EXPECT_TRUE(temp.Exists("m/empty"));
}

// A folder that stats as present but cannot be entered is not copied, and
// the folder the copy started from is not copied in its place.
TEST_F(DIVAFileSystemTest, CopyOfAFolderThatCannotBeEnteredFails)
{
    temp.WriteFile("here.txt", "here");
    TempDir other;
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    // "empty" under other/m/ stats as a present folder, but the archive opens nothing inside it.
    ASSERT_EQ(vfs.MountArchive((other / "m/").c_str(), std::make_unique<StatOnlyArchive>()), 0);
    ASSERT_EQ(vfs.SetWorkingDirectory(temp.Path().c_str()), 0);
    // The failed copy must not fall back to copying the working directory, which holds here.txt,
    // into dst.
    EXPECT_FALSE(CopyPath((other / "m/empty").c_str(), (temp / "dst").c_str()));
    EXPECT_FALSE(temp.Exists("dst/here.txt"));
    // Entering the source folder fails, and the working directory is still temp afterwards.
    EXPECT_EQ(vfs.GetWorkingDirectory(), temp.Path());
    vfs.MountArchive((other / "m/").c_str(), nullptr);
}

TEST_F(DIVAFileSystemTest, PathConversionsFollowTheWorkingDirectory)
{
    // With T as the working directory, "a\\b" becomes T .. "a/b/" (slashes turned and a trailing
    // one added), "x/../y.txt" becomes T .. "y.txt", and with no argument the relative path is
    // empty. Setting a missing folder as the working directory returns false.
    EXPECT_EQ(Run(R"(
        local fs = DIVAFileSystem
        assert(fs.setWorkingDirectory(T))
        assert(fs.getWorkingDirectory() == T)
        assert(fs.getAbsoluteDirectoryPath() == T)
        assert(fs.getAbsoluteDirectoryPath("a\\b") == T .. "a/b/")
        assert(fs.getAbsoluteFilePath("x/../y.txt") == T .. "y.txt")
        assert(fs.getRelativePath() == "")
        assert(fs.setWorkingDirectory(T .. "no/such/") == false)
    )"), "");
}

}  // namespace
