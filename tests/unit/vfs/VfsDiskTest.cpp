/*
 * Exercises the VirtualFileSystem against the real disk and against mounted archives: working
 * directory changes, folder creation, stat, directory listing, the stdio-like Vfs functions,
 * archive entries and null handles. Each test works in the VfsTest fixture's temp folder, where
 * archives built by ZipBuilder are mounted with MountZip. Mounts are read-only, so every write
 * into one is expected to fail without creating anything on disk. StringArchive shows what another
 * archive type supplies to plug in: an entry type, a stream with its own cursor, and a Stat that
 * fills records.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/VfsFixture.h"
#include "vfs/DirectoryIterator.h"
#include "vfs/VfsFile.h"
#include "vfs/VfsScanf.h"
#include "vfs/VirtualFileSystem.h"

namespace {

using VfsDisk = VfsTest;

// Returns the process's real current directory with a trailing slash, the same form as
// temp.Path(), or an empty string when getcwd fails.
std::string ProcessDirectory()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) + "/" : std::string();
}

TEST_F(VfsDisk, WorkingDirectoryMovesTheProcessDirectoryToo)
{
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    temp.WriteFile("note.txt", "hello");
    ASSERT_EQ(vfs.CreateDirectories((temp / "sub").c_str()), 0);
    // A real folder moves both the virtual directory and the process directory, as the next two
    // checks show.
    ASSERT_EQ(vfs.SetWorkingDirectory(temp.Path().c_str()), 0);
    EXPECT_EQ(vfs.GetWorkingDirectory(), temp.Path());
    EXPECT_EQ(ProcessDirectory(), temp.Path());
    EXPECT_EQ(ReadAll("note.txt"), "hello");

    // Backslashes are accepted as separators, and "sub\..\sub" collapses to sub, resolved against
    // the current virtual directory.
    ASSERT_EQ(vfs.SetWorkingDirectory("sub\\..\\sub"), 0);
    EXPECT_EQ(vfs.GetWorkingDirectory(), temp / "sub/");
    EXPECT_EQ(ReadAll("..\\note.txt"), "hello");  // backslashes reach the disk as '/'
    // The relative path is worked out from the current directory temp/sub/, so the sibling
    // note.txt becomes "../note.txt".
    EXPECT_EQ(vfs.GetRelativePath((temp / "note.txt").c_str()), "../note.txt");

    // A failed change leaves both the virtual and the process directory where they were.
    EXPECT_NE(vfs.SetWorkingDirectory("missing"), 0);
    EXPECT_EQ(vfs.GetWorkingDirectory(), temp / "sub/");
    EXPECT_EQ(ProcessDirectory(), temp / "sub/");
}

TEST_F(VfsDisk, CreateDirectoriesMakesEveryMissingFolder)
{
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    // Mixed separators are accepted, and a, b and c are all created in one call.
    EXPECT_EQ(vfs.CreateDirectories((temp / "a\\b/c").c_str()), 0);
    EXPECT_TRUE(temp.Exists("a/b/c"));
    EXPECT_EQ(vfs.CreateDirectories((temp / "a/b/c/").c_str()), 0);  // existing folders pass

    // A single 270-character name is refused with -1.
    const std::string longPath = temp / std::string(270, 'x');
    EXPECT_EQ(vfs.CreateDirectories(longPath.c_str()), -1);
    EXPECT_EQ(vfs.CreateDirectories(nullptr), -1);

    // Creating below a mount point fails and, as the next check shows, creates no mount folder on
    // disk.
    MountZip(ZipBuilder().Stored("f.txt", "f").Build(), "m.zip", temp / "m");
    EXPECT_EQ(vfs.CreateDirectories((temp / "m/new").c_str()), -1);
    EXPECT_FALSE(temp.Exists("m"));

    temp.WriteFile("file", "x");
    // A path component that is a regular file stops creation with -1.
    EXPECT_EQ(vfs.CreateDirectories((temp / "file/below").c_str()), -1);
}

TEST_F(VfsDisk, StatAnswersForFilesFoldersAndMounts)
{
    temp.WriteFile("five.txt", "12345");
    VfsStatRecord record;
    ASSERT_EQ(VfsStat((temp / "five.txt").c_str(), record), 0);
    EXPECT_EQ(record.exists, 1);
    EXPECT_EQ(record.isDirectory, 0);
    EXPECT_EQ(record.size, 5u);
    // The exact modification time depends on the disk, so it only has to be positive.
    EXPECT_GT(record.modificationTime, 0);

    ASSERT_EQ(VfsStat(temp.Path().c_str(), record), 0);  // the trailing '/' is cut
    EXPECT_EQ(record.exists, 1);
    EXPECT_EQ(record.isDirectory, 1);
    ASSERT_EQ(VfsStat("/", record), 0);
    EXPECT_EQ(record.isDirectory, 1);

    // On failure exists is also cleared to 0.
    EXPECT_EQ(VfsStat((temp / "absent").c_str(), record), -1);
    EXPECT_EQ(record.exists, 0);

    // Zip archives do not fill stat records: their paths read as missing.
    MountZip(ZipBuilder().Stored("in.txt", "x").Build(), "s.zip", temp / "m");
    // exists is preset to 1 so the check proves VfsStat cleared it, even though it returns 0 for
    // paths under the mount.
    record.exists = 1;
    EXPECT_EQ(VfsStat((temp / "m/in.txt").c_str(), record), 0);
    EXPECT_EQ(record.exists, 0);
    // A folder that the archive does not have behaves the same: 0 is returned and exists is
    // cleared.
    EXPECT_EQ(VfsStat((temp / "m/nowhere/in.txt").c_str(), record), 0);
    EXPECT_EQ(record.exists, 0);
}

TEST_F(VfsDisk, ListingReportsMountsBelowBeforeTheFolder)
{
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    const std::string f = temp / "F/";
    ASSERT_EQ(vfs.CreateDirectories((f + "real").c_str()), 0);
    temp.WriteFile("F/file.txt", "x");
    MountZip(ZipBuilder().Stored("a.txt", "a").Build(), "one.zip", f + "m1");
    MountZip(ZipBuilder().Stored("b.txt", "b").Build(), "two.zip", f + "x/m2");
    MountZip(ZipBuilder().Stored("c.txt", "c").Build(), "three.zip", temp / "elsewhere");
    ASSERT_EQ(vfs.SetWorkingDirectory(f.c_str()), 0);

    // A fresh iterator has no current entry until Next is called.
    std::unique_ptr<DirectoryIterator> it = DirectoryIterator::Create();
    EXPECT_EQ(it->CurrentName(), nullptr);
    std::vector<std::string> mounts;
    // The first two entries are the mounts below F, both as folders. m2 is mounted two levels down
    // at x/m2 but is reported by its last name, and x itself never appears. The elsewhere mount
    // lies outside F.
    for (int i = 0; i < 2 && it->Next(); ++i) {
        EXPECT_TRUE(it->IsDirectory());
        mounts.push_back(it->CurrentName());
    }
    // The mounts are sorted because the test does not fix their order.
    std::sort(mounts.begin(), mounts.end());
    EXPECT_EQ(mounts, (std::vector<std::string>{"m1", "m2"}));
    std::vector<std::string> rest;
    while (it->Next())
        rest.push_back(std::string(it->CurrentName()) + (it->IsDirectory() ? "/" : ""));
    // After the last entry CurrentName is null again.
    EXPECT_EQ(it->CurrentName(), nullptr);
    std::sort(rest.begin(), rest.end());
    // The disk entries, including "." and "..", follow the mounts.
    EXPECT_EQ(rest, (std::vector<std::string>{"../", "./", "file.txt", "real/"}));

    DirectoryListing listing;
    EXPECT_EQ(listing.NextFile(), nullptr);  // nothing before Reset
    listing.Reset();
    std::vector<std::string> files;
    while (const char* name = listing.NextFile())
        files.push_back(name);
    EXPECT_EQ(files, std::vector<std::string>{"file.txt"});
    // Reset restarts the walk, so folders are counted from the first entry.
    listing.Reset();
    int directories = 0;
    while (listing.NextDirectory())
        ++directories;
    EXPECT_EQ(directories, 5);  // m1, m2, ".", "..", real

    // Inside a mounted archive the listing is empty.
    ASSERT_EQ(vfs.SetWorkingDirectory("m1"), 0);
    listing.Reset();
    EXPECT_EQ(listing.NextFile(), nullptr);
    EXPECT_EQ(listing.NextDirectory(), nullptr);
}

TEST_F(VfsDisk, RealFilesBehaveAsStdio)
{
    VfsFile* out = VfsOpen((temp / "t.txt").c_str(), "w");
    ASSERT_NE(out, nullptr);
    // "7-seven\n" is 8 characters, the count VfsPrintf returns.
    EXPECT_EQ(VfsPrintf(out, "%d-%s\n", 7, "seven"), 8);
    EXPECT_EQ(VfsPutc('x', out), 'x');
    // The count returned is in items: 2 items of size 1.
    EXPECT_EQ(VfsWrite("yz", 1, 2, out), 2u);
    EXPECT_EQ(VfsFlush(out), 0);
    EXPECT_EQ(VfsClose(out), 0);

    VfsFile* in = VfsOpen((temp / "t.txt").c_str(), "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->isArchive, 0);
    char line[32];
    ASSERT_NE(VfsGets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "7-seven\n");
    // After the 8-byte line the position is 8, the offset of 'x'.
    EXPECT_EQ(VfsTell(in), 8);
    EXPECT_EQ(VfsGetc(in), 'x');
    // The pushed-back character is returned by the next read instead of the file's own.
    EXPECT_EQ(VfsUngetc('Q', in), 'Q');
    EXPECT_EQ(VfsGetc(in), 'Q');
    // The file "7-seven\nxyz" is 11 bytes, so -2 from the end lands on 'y'.
    EXPECT_EQ(VfsSeek(in, -2, SEEK_END), 0);
    EXPECT_EQ(VfsGetc(in), 'y');
    EXPECT_EQ(VfsGetc(in), 'z');
    // End of file is flagged only after a read has failed.
    EXPECT_EQ(VfsEof(in), 0);
    EXPECT_EQ(VfsGetc(in), -1);
    EXPECT_NE(VfsEof(in), 0);
    EXPECT_EQ(VfsError(in), 0);
    EXPECT_EQ(VfsReopen((temp / "t.txt").c_str(), "w", in), 0);  // always for reading
    // Reopening with "w" did not empty the file, so reading starts again at its first byte.
    EXPECT_EQ(VfsGetc(in), '7');
    EXPECT_EQ(VfsClose(in), 0);

    EXPECT_EQ(VfsOpen((temp / "absent").c_str(), "r"), nullptr);
    EXPECT_EQ(VfsOpen(nullptr, "r"), nullptr);
    // A folder is not a file, in any mode.
    for (const char* mode : {"r", "rb", "r+", "a+"}) {
        // errno is cleared first so the check proves VfsOpen set EISDIR itself.
        errno = 0;
        EXPECT_EQ(VfsOpen(temp.Path().c_str(), mode), nullptr) << mode;
        EXPECT_EQ(errno, EISDIR) << mode;
    }

    // A temporary file accepts writes and closes like any other handle.
    VfsFile* scratch = VfsTmpfile();
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(VfsWrite("abc", 1, 3, scratch), 3u);
    EXPECT_EQ(VfsClose(scratch), 0);

    // The command's printf writes no newline, so the line read is exactly "piped".
    VfsFile* pipe = VfsPopen("printf piped", "r");
    ASSERT_NE(pipe, nullptr);
    ASSERT_NE(VfsGets(line, sizeof line, pipe), nullptr);
    EXPECT_STREQ(line, "piped");
    EXPECT_EQ(VfsClose(pipe), 0);
}

TEST_F(VfsDisk, NullHandlesAnswerLikeStdioFailures)
{
    char buffer[4];
    // Closing null returns 0, while every other call answers with its failure value: -1 as EOF, a
    // zero count or null.
    EXPECT_EQ(VfsClose(nullptr), 0);
    EXPECT_EQ(VfsRead(buffer, 1, 4, nullptr), 0u);
    EXPECT_EQ(VfsWrite(buffer, 1, 4, nullptr), 0u);
    EXPECT_EQ(VfsSeek(nullptr, 0, SEEK_SET), -1);
    EXPECT_EQ(VfsTell(nullptr), -1);
    EXPECT_EQ(VfsEof(nullptr), 0);
    EXPECT_EQ(VfsError(nullptr), 0);
    EXPECT_EQ(VfsFlush(nullptr), 0);
    EXPECT_EQ(VfsGetc(nullptr), -1);
    EXPECT_EQ(VfsPutc('a', nullptr), -1);
    EXPECT_EQ(VfsGets(buffer, 4, nullptr), nullptr);
    EXPECT_EQ(VfsPrintf(nullptr, "x"), -1);
    int value = 5;
    // Nothing is assigned through a null handle, so value keeps 5.
    EXPECT_EQ(VfsScanf(nullptr, "%d", &value), 0);
    EXPECT_EQ(value, 5);
}

TEST_F(VfsDisk, StandardHandlesLiveBetweenStartupAndShutdown)
{
    ASSERT_NE(VfsStdin(), nullptr);
    ASSERT_NE(VfsStdout(), nullptr);
    ASSERT_NE(VfsStderr(), nullptr);
    EXPECT_EQ(VfsStderr()->file, stderr);
    // VfsShutdown drops the wrappers, so VfsStdout reads null until VfsStartup builds them again
    // over the same C streams.
    VfsShutdown();
    EXPECT_EQ(VfsStdout(), nullptr);
    EXPECT_EQ(std::fputc('\n', stdout), '\n');  // the C runtime's stream stays open
    VfsStartup();
    EXPECT_EQ(VfsStdout()->file, stdout);
}

TEST_F(VfsDisk, NothingIsWrittenIntoAMount)
{
    MountZip(ZipBuilder().Stored("in.txt", "inside").Build(), "w.zip", temp / "m");
    const std::string inside = temp / "m/in.txt";
    // Every mode that could write or create is refused for an existing entry.
    for (const char* mode : {"w", "wb", "a", "a+", "r+", "rb+", "w+"})
        EXPECT_EQ(VfsOpen(inside.c_str(), mode), nullptr) << mode;
    // A new name under the mount is refused as well.
    EXPECT_EQ(VfsOpen((temp / "m/new.txt").c_str(), "w"), nullptr);
    EXPECT_FALSE(temp.Exists("m"));

    VfsFile* f = VfsOpen(inside.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->isArchive, 1);
    // A handle that reads an entry refuses writes: VfsWrite gives 0, VfsPrintf and VfsPutc give
    // -1, and flush and the error flag stay at 0.
    EXPECT_EQ(VfsWrite("x", 1, 1, f), 0u);
    EXPECT_EQ(VfsPrintf(f, "x"), -1);
    EXPECT_EQ(VfsPutc('x', f), -1);
    EXPECT_EQ(VfsFlush(f), 0);
    EXPECT_EQ(VfsError(f), 0);
    VfsClose(f);
    // The entry still holds its original text after all the attempts.
    EXPECT_EQ(ReadAll(inside), "inside");
}

TEST_F(VfsDisk, ArchiveHandlesGetLinesAndBytes)
{
    MountZip(ZipBuilder()
                 .Stored("lines.txt", "abcdefgh\nij\n")
                 .Stored("nul.bin", std::string("ab\0cd", 5))
                 .Stored("ff.bin", "\xff")
                 .Build(),
             "g.zip", temp / "m");
    VfsFile* f = VfsOpen((temp / "m/lines.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buffer[16];
    // With a size of 1 there is room only for the terminator, so VfsGets returns null without
    // consuming anything, and the loop below starts at 'a'.
    EXPECT_EQ(VfsGets(buffer, 1, f), nullptr);
    std::vector<std::string> chunks;
    while (VfsGets(buffer, 4, f))
        chunks.push_back(buffer);
    EXPECT_EQ(chunks, (std::vector<std::string>{"abc", "def", "gh\n", "ij\n"}));
    EXPECT_NE(VfsEof(f), 0);
    VfsClose(f);

    // As fgets: a zero byte is stored like any other and ends nothing.
    f = VfsOpen((temp / "m/nul.bin").c_str(), "r");
    // Filling with 'z' shows where the terminator was written after the five bytes.
    std::memset(buffer, 'z', sizeof buffer);
    ASSERT_NE(VfsGets(buffer, 16, f), nullptr);
    EXPECT_EQ(std::string(buffer, 6), std::string("ab\0cd\0", 6));
    // The entry was read whole, so the second call returns null.
    EXPECT_EQ(VfsGets(buffer, 16, f), nullptr);
    VfsClose(f);

    f = VfsOpen((temp / "m/ff.bin").c_str(), "r");
    // The 0xff byte comes back as 255, so it cannot be mistaken for end of file.
    EXPECT_EQ(VfsGetc(f), 255);
    EXPECT_EQ(VfsGetc(f), -1);
    EXPECT_EQ(VfsUngetc(EOF, f), EOF);  // nothing is pushed for the end
    EXPECT_EQ(VfsGetc(f), -1);
    // After end of file a real character can still be pushed back and read.
    EXPECT_EQ(VfsUngetc('z', f), 'z');
    EXPECT_EQ(VfsGetc(f), 'z');
    EXPECT_EQ(VfsSeek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(VfsTell(f), 0);
    // Seeking to 2 in this 1-byte entry goes past its end and fails.
    EXPECT_EQ(VfsSeek(f, 2, SEEK_SET), -1);
    // Reopen moves the same handle to another entry, starting at that entry's first byte.
    EXPECT_EQ(VfsReopen((temp / "m/lines.txt").c_str(), "r", f), 0);
    EXPECT_EQ(VfsGetc(f), 'a');
    VfsClose(f);

    // A failed reopen leaves a handle that reads nothing and still closes.
    f = VfsOpen((temp / "m/lines.txt").c_str(), "r");
    EXPECT_EQ(VfsReopen((temp / "m/absent.txt").c_str(), "r", f), -1);
    EXPECT_EQ(VfsRead(buffer, 1, 4, f), 0u);
    EXPECT_EQ(VfsGetc(f), -1);
    EXPECT_EQ(VfsClose(f), 0);

    // A folder of the archive that does not exist hides its files.
    EXPECT_EQ(VfsOpen((temp / "m/none/lines.txt").c_str(), "r"), nullptr);
}

// Any MountableArchive mounts like a zip archive; one that fills stat
// records (as package mount directories do) answers VfsStat.
class StringArchive : public MountableArchive {
public:
    // Each entry keeps a copy of its text, and AddEntry files it under its path in the archive
    // tree.
    class Entry : public ArchiveEntry {
    public:
        std::string data;
    };

    class Stream : public ArchiveStream {
    public:
        explicit Stream(std::string data) : data_(std::move(data)) {}
        // The count is clamped to the bytes left after the cursor. For example, a request for 10
        // bytes at cursor 5 of "read me" (7 bytes) copies 2.
        uint32_t Read(void* buffer, uint32_t count) override
        {
            const uint32_t n = std::min<uint32_t>(count, uint32_t(data_.size()) - cursor_);
            std::memcpy(buffer, data_.data() + cursor_, n);
            cursor_ += n;
            return n;
        }
        int Seek(int64_t offset, int whence) override
        {
            // The target is the base chosen by whence plus the offset. Anything outside 0..size is
            // refused and leaves the cursor unchanged, while seeking to exactly the end is
            // allowed.
            const int64_t target = (whence == SEEK_CUR ? cursor_ : whence == SEEK_END ? data_.size() : 0) + offset;
            if (target < 0 || target > int64_t(data_.size()))
                return -1;
            cursor_ = uint32_t(target);
            return 0;
        }
        uint32_t Tell() const override { return cursor_; }
        // Push-back is not supported and is reported as -1.
        int Ungetc(int) override { return -1; }
        int IsAtEnd() const override { return cursor_ >= data_.size(); }

    private:
        std::string data_;
        uint32_t cursor_ = 0;
    };

    void Add(const std::string& path, const std::string& data)
    {
        auto entry = std::make_unique<Entry>();
        entry->data = data;
        AddEntry(std::move(entry), path, this);
    }

    std::unique_ptr<ArchiveStream> OpenStream(const std::string& localPath) override
    {
        // The cast relies on every entry of this archive coming from Add.
        auto* entry = static_cast<Entry*>(FindEntry(localPath));
        // A path without an entry gives a null stream.
        return entry ? std::make_unique<Stream>(entry->data) : nullptr;
    }

    // Fills the record for an entry or a known folder and returns 0 either way. For an unknown
    // path the record is left as the caller passed it.
    int Stat(const std::string& localPath, VfsStatRecord& record) override
    {
        if (auto* entry = static_cast<Entry*>(FindEntry(localPath))) {
            record.exists = 1;
            record.isDirectory = 0;
            record.size = uint32_t(entry->data.size());
        } else if (root.FindSubDir(localPath.empty() || localPath.back() == '/' ? localPath : localPath + "/")) {
            record.exists = 1;
            record.isDirectory = 1;
        }
        return 0;
    }
};

TEST_F(VfsDisk, OtherArchivesPlugInThroughMountArchive)
{
    auto archive = std::make_unique<StringArchive>();
    archive->Add("docs/readme.txt", "read me");
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    // MountArchive takes the archive by unique_ptr and mounts it at temp/pkg like a zip.
    ASSERT_EQ(vfs.MountArchive((temp / "pkg").c_str(), std::move(archive)), 0);

    EXPECT_EQ(ReadAll(temp / "pkg/docs/readme.txt"), "read me");
    VfsStatRecord record;
    ASSERT_EQ(VfsStat((temp / "pkg/docs/readme.txt").c_str(), record), 0);
    EXPECT_EQ(record.exists, 1);
    // "read me" is 7 bytes, a size filled in by StringArchive::Stat.
    EXPECT_EQ(record.size, 7u);
    ASSERT_EQ(VfsStat((temp / "pkg/docs").c_str(), record), 0);
    EXPECT_EQ(record.isDirectory, 1);
    ASSERT_EQ(vfs.SetWorkingDirectory((temp / "pkg/docs").c_str()), 0);
    EXPECT_EQ(ReadAll("readme.txt"), "read me");
    // Opening for writing inside the plugged-in archive is refused, as for zips.
    EXPECT_EQ(VfsOpen("readme.txt", "w"), nullptr);

    // Mounting null at the same path removes the mount, so FindMount finds nothing under the path
    // with its trailing slash.
    EXPECT_EQ(vfs.MountArchive((temp / "pkg").c_str(), nullptr), 0);
    EXPECT_EQ(vfs.FindMount(temp / "pkg/"), nullptr);
    // A null mount path is refused with -1.
    EXPECT_EQ(vfs.MountArchive(nullptr, std::make_unique<StringArchive>()), -1);
}

TEST_F(VfsDisk, RelativeOpensFollowAWorkingDirectoryInsideAMount)
{
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    temp.WriteFile("outside.txt", "disk");
    MountZip(ZipBuilder().Stored("d/in.txt", "zip").Build(), "r.zip", temp / "m");
    ASSERT_EQ(vfs.SetWorkingDirectory(temp.Path().c_str()), 0);
    // m/d is resolved against temp and lies inside the mount.
    ASSERT_EQ(vfs.SetWorkingDirectory("m/d"), 0);
    EXPECT_EQ(ProcessDirectory(), temp.Path());  // only the virtual directory moved
    EXPECT_EQ(ReadAll("in.txt"), "zip");
    // The two ".." steps leave the mount and reach the real file on disk.
    EXPECT_EQ(ReadAll("../../outside.txt"), "disk");

    // Reopening a real file by a relative path means the same file as opening it.
    VfsFile* f = VfsOpen("../../outside.txt", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(VfsReopen("../../outside.txt", "r", f), 0);
    // The reopened handle starts at 'd', the first byte of "disk".
    EXPECT_EQ(VfsGetc(f), 'd');
    VfsClose(f);
}

TEST(PrintfToFileOrConsole, WritesRealFilesAndSkipsArchives)
{
    // VfsStartup is called first, since this test does not derive from VfsTest.
    VfsStartup();
    std::string path = testing::TempDir() + "printf_to_file.txt";
    VfsFile* file = VfsOpen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // The text is written with no newline, so VfsGets later reads exactly "answer=42".
    PrintfToFileOrConsole(file, "%s=%d", "answer", 42);
    VfsClose(file);
    VfsFile* in = VfsOpen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    char text[32] = {};
    VfsGets(text, sizeof text, in);
    VfsClose(in);
    // The file is removed before the check, so a failing expectation leaves nothing behind.
    std::remove(path.c_str());
    EXPECT_STREQ(text, "answer=42");

    VfsFile archiveHandle;
    archiveHandle.isArchive = 1;
    PrintfToFileOrConsole(&archiveHandle, "dropped");  // no stream: must not be touched
}

}  // namespace
