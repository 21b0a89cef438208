/*
 * Builds zip images in memory with ZipBuilder, writes them to the fixture's temp directory and
 * opens them with ZipArchive. The tests cover where Open finds the end record, which damaged
 * directories it refuses, which entries OpenStream will not open, and how streams read, seek and
 * push back. They also cover how entries from several owners stack in the archive's directory
 * tree, and the memory-block file callbacks handed to minizip. Most damage cases copy a good image
 * and patch one field at an offset the image records (endOffset, centralOffsets, localOffsets,
 * zip64EndOffset), so each case breaks exactly one thing. Some tests also mount images through
 * VirtualFileSystem and read through VfsOpen.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/VfsFixture.h"
#include "vfs/MemoryBlockFile.h"
#include "vfs/VirtualFileSystem.h"
#include "vfs/ZipArchive.h"

namespace {

// serial_ gives each image written in one test its own file name, so later images never overwrite
// earlier ones.
class ZipArchiveTest : public VfsTest {
protected:
    // Writes image and opens it as an archive; the archive's Open result goes to result.
    std::unique_ptr<ZipArchive> OpenImage(const ZipImage& image, int* result = nullptr)
    {
        const std::string path = temp / ("z" + std::to_string(serial_++) + ".zip");
        EXPECT_TRUE(image.WriteTo(path));
        auto archive = std::make_unique<ZipArchive>();
        // The archive is returned even when Open fails, so tests can still probe whatever entries
        // were filed before the failure.
        const int r = archive->Open(path);
        if (result)
            *result = r;
        return archive;
    }

    // Read returns how many bytes it produced. Shrinking the string to that count makes a short
    // read show up as a shorter result.
    static std::string ReadStream(ArchiveStream& stream, uint32_t count)
    {
        std::string out(count, '\0');
        out.resize(stream.Read(out.data(), count));
        return out;
    }

private:
    int serial_ = 0;
};

// The end record lies before a 1000-byte comment, so Open has to search backwards past the comment
// to find it.
TEST_F(ZipArchiveTest, FindsTheEndRecordBehindALongComment)
{
    int result = -1;
    auto archive = OpenImage(ZipBuilder().Stored("a.txt", "alpha").Comment(std::string(1000, '#')).Build(), &result);
    ASSERT_EQ(result, 0);
    auto stream = archive->OpenStream("a.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadStream(*stream, 100), "alpha");
}

TEST_F(ZipArchiveTest, SmallArchivesOpen)
{
    // Far below 256 bytes: one short stored file.
    ZipImage image = ZipBuilder().Stored("s", "x").Build();
    // The case only tests small files while the image stays under 256 bytes, so the size is
    // asserted first.
    ASSERT_LT(image.bytes.size(), 256u);
    int result = -1;
    auto archive = OpenImage(image, &result);
    ASSERT_EQ(result, 0);
    auto stream = archive->OpenStream("s");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadStream(*stream, 4), "x");
}

// Each case breaks one field of the end record or the central directory of a good two-entry image,
// and Open must then return -1.
TEST_F(ZipArchiveTest, RefusesMalformedArchives)
{
    const ZipBuilder builder = ZipBuilder().Stored("a.txt", std::string(300, 'a')).Deflated("b.txt", "bbbb");
    const ZipImage good = builder.Build();
    struct Case {
        const char* what;
        void (*breakIt)(ZipImage&);
    } cases[] = {
        {"split archive", [](ZipImage& z) { z.Patch16(z.endOffset + 8, 1); }},
        {"second disk", [](ZipImage& z) { z.Patch16(z.endOffset + 4, 1); }},
        {"central directory on another disk", [](ZipImage& z) { z.Patch16(z.endOffset + 6, 2); }},
        {"directory offset beyond the file", [](ZipImage& z) { z.Patch32(z.endOffset + 16, 0x7fffff00); }},
        {"directory offset into the data", [](ZipImage& z) { z.Patch32(z.endOffset + 16, 10); }},
        {"more entries than the file holds",
         [](ZipImage& z) {
             // Raising both entry counts to 60000 promises far more central records than the file
             // has room for.
             z.Patch16(z.endOffset + 8, 60000);
             z.Patch16(z.endOffset + 10, 60000);
         }},
        {"one entry more than recorded",
         [](ZipImage& z) {
             // Both counts say 3 while the directory holds only two records.
             z.Patch16(z.endOffset + 8, 3);
             z.Patch16(z.endOffset + 10, 3);
         }},
        {"name running past the file", [](ZipImage& z) { z.Patch16(z.centralOffsets[1] + 28, 0xffff); }},
        {"comment running past the file", [](ZipImage& z) { z.Patch16(z.centralOffsets[1] + 32, 0xffff); }},
        {"bad central signature", [](ZipImage& z) { z.Patch32(z.centralOffsets[0], 0x12345678); }},
        {"no end record", [](ZipImage& z) { z.Patch32(z.endOffset, 0); }},
        {"truncated in the directory", [](ZipImage& z) { z.bytes.resize(z.centralOffset + 20); }},
        {"truncated end record", [](ZipImage& z) { z.bytes.resize(z.endOffset + 10); }},
        {"shorter than an end record", [](ZipImage& z) { z.bytes.resize(21); }},
        {"empty file", [](ZipImage& z) { z.bytes.clear(); }},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy, so the breaks do not add up.
        ZipImage broken = good;
        c.breakIt(broken);
        int result = 0;
        OpenImage(broken, &result);
        EXPECT_EQ(result, -1) << c.what;
    }
    // A path with no file behind it fails the same way as a damaged image.
    auto missing = std::make_unique<ZipArchive>();
    EXPECT_EQ(missing->Open(temp / "absent.zip"), -1);
}

// The central directory in these cases is sound, so Open succeeds. The false field only shows when
// OpenStream checks the entry's local header, sizes and data range, and it must then return null.
TEST_F(ZipArchiveTest, RefusesEntriesThatLieAboutThemselves)
{
    const std::string text = NumberedLines(6000);
    const ZipImage good = ZipBuilder()
                              .Stored("stored.txt", "stored data")
                              .Deflated("small.txt", text)
                              .Deflated("big.txt", NumberedLines(20000))
                              .Build();
    struct Case {
        const char* what;
        const char* entry;
        void (*breakIt)(ZipImage&);
    } cases[] = {
        {"local header offset beyond the file", "stored.txt",
         [](ZipImage& z) { z.Patch32(z.centralOffsets[0] + 42, 0x7ffffff0); }},
        {"local header offset onto garbage", "stored.txt", [](ZipImage& z) { z.Patch32(z.centralOffsets[0] + 42, 3); }},
        {"compressed size beyond the file", "small.txt",
         [](ZipImage& z) { z.Patch32(z.centralOffsets[1] + 20, 0x7ffffff0); }},
        {"stored sizes that differ", "stored.txt", [](ZipImage& z) { z.Patch32(z.centralOffsets[0] + 24, 5000); }},
        {"whole entry shorter than promised", "small.txt", [](ZipImage& z) { z.Patch32(z.centralOffsets[1] + 24, 8000); }},
        {"local extra field past the file", "big.txt", [](ZipImage& z) { z.Patch16(z.localOffsets[2] + 28, 0xffff); }},
    };
    // Each case opens a fresh copy with a single entry broken, and asks OpenStream for exactly
    // that entry.
    for (const Case& c : cases) {
        ZipImage broken = good;
        c.breakIt(broken);
        int result = -1;
        auto archive = OpenImage(broken, &result);
        ASSERT_EQ(result, 0) << c.what;
        EXPECT_EQ(archive->OpenStream(c.entry), nullptr) << c.what;
    }
}

// bzip2, LZMA, deflate64, zstd and the like are never read as deflate.
TEST_F(ZipArchiveTest, OnlyStoredAndDeflatedEntriesOpen)
{
    const std::string small = NumberedLines(3000);
    const std::string big = NumberedLines(20000);
    // Runs in both plain and zip64 layouts, because their directories are read through different
    // records.
    for (bool zip64 : {false, true}) {
        for (uint16_t method : {1, 6, 9, 12, 14, 19, 93, 95, 98, 99}) {
            ZipBuilder builder;
            builder.Deflated("small.txt", small).Deflated("big.txt", big).Stored("kept.txt", "kept");
            if (zip64)
                builder.Zip64();
            ZipImage image = builder.Build();
            for (int i = 0; i < 2; ++i) {
                // The method is patched in both the local and the central header of the two
                // deflated entries, so neither header gives the real method away.
                image.Patch16(image.localOffsets[i] + 8, method);
                image.Patch16(image.centralOffsets[i] + 10, method);
            }
            int result = -1;
            auto archive = OpenImage(image, &result);
            ASSERT_EQ(result, 0) << method;
            // LogCapture collects the log lines written from here on. Each refused entry must add
            // exactly one line: the first names the entry, the second names the method followed by
            // a space.
            LogCapture log;
            EXPECT_EQ(archive->OpenStream("small.txt"), nullptr) << method;
            EXPECT_EQ(archive->OpenStream("big.txt"), nullptr) << method;
            const std::string named = "compression method " + std::to_string(method) + " ";
            ASSERT_EQ(log.lines.size(), 2u) << method;
            EXPECT_NE(log.lines[0].find("small.txt"), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[1].find(named), std::string::npos) << log.lines[1];
            // The untouched stored entry still opens and reads, so refusing one entry leaves the
            // rest of the archive usable.
            auto kept = archive->OpenStream("kept.txt");
            ASSERT_NE(kept, nullptr) << method;
            EXPECT_EQ(ReadStream(*kept, 10), "kept");
        }
    }
}

TEST_F(ZipArchiveTest, Zip64ArchivesMountAndRead)
{
    const std::string small = NumberedLines(3000);
    const std::string big = NumberedLines(50000);
    const std::string raw = PseudoRandomBytes(9000, 3);
    const ZipImage image = ZipBuilder()
                               .Stored("s.txt", "stored")
                               .Deflated("d/small.txt", small)
                               .Deflated("d/big.txt", big)
                               .Stored("d/raw.bin", raw)
                               .Folder("e/")
                               .Comment("zip64")
                               .Zip64()
                               .Build();
    int result = -1;
    auto archive = OpenImage(image, &result);
    ASSERT_EQ(result, 0);
    // Each entry is read whole, with 10 bytes to spare, and must come back exactly. It is then
    // read again after a seek to offset 100.
    const std::pair<const char*, const std::string*> files[] = {
        {"d/small.txt", &small}, {"d/big.txt", &big}, {"d/raw.bin", &raw}};
    for (const auto& [path, text] : files) {
        auto stream = archive->OpenStream(path);
        ASSERT_NE(stream, nullptr) << path;
        EXPECT_TRUE(ReadStream(*stream, uint32_t(text->size() + 10)) == *text) << path;
        EXPECT_EQ(stream->Seek(100, SEEK_SET), 0);
        EXPECT_EQ(ReadStream(*stream, 5), text->substr(100, 5)) << path;
    }
    auto stored = archive->OpenStream("s.txt");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(ReadStream(*stored, 10), "stored");
    // The folder record "e/" becomes a subdirectory of the tree.
    EXPECT_NE(archive->root.FindSubDir("e/"), nullptr);

    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    const std::string path = temp / "mounted64.zip";
    ASSERT_TRUE(image.WriteTo(path));
    // The same image also mounts through the virtual file system and opens by path, and is
    // unmounted again by mounting null.
    ASSERT_EQ(vfs.MountVirtualDirectory((temp / "m64").c_str(), path.c_str()), 0);
    VfsFile* file = VfsOpen((temp / "m64/d/big.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    VfsClose(file);
    vfs.MountVirtualDirectory((temp / "m64").c_str(), nullptr);

    // A zip64 archive split over disks, or with a broken directory, is refused.
    ZipImage split = image;
    // Patching one field of the zip64 end record marks the archive as spread over disks.
    split.Patch32(split.zip64EndOffset + 16, 1);
    OpenImage(split, &result);
    EXPECT_EQ(result, -1);
    ZipImage broken = image;
    broken.Patch32(broken.centralOffsets[2], 0x12345678);
    // Breaking the third central record makes Open fail, but records read before it stay filed, so
    // the second entry still opens.
    archive = OpenImage(broken, &result);
    EXPECT_EQ(result, -1);
    EXPECT_NE(archive->OpenStream("d/small.txt"), nullptr);  // filed before the fault

    // An entry a 32-bit stream cannot address is left out; a missing zip64
    // field is a broken directory.
    const uint32_t extra = image.centralOffsets[0] + 46 + 5;  // after "s.txt"
    ZipImage huge = image;
    // The offset skips the field's 4-byte header and the low half of the 64-bit uncompressed size,
    // so writing 1 makes it 2^32 plus the 6 bytes of "stored".
    huge.Patch32(extra + 4 + 4, 1);  // uncompressed size 2^32 + 6
    archive = OpenImage(huge, &result);
    // Open still succeeds. Only the entry too big to address is left out, and the other entries
    // open.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(archive->OpenStream("s.txt"), nullptr);
    EXPECT_NE(archive->OpenStream("d/big.txt"), nullptr);
    ZipImage unmarked = image;
    // Overwriting the field's id means the zip64 field is no longer found, and Open treats the
    // directory as broken.
    unmarked.Patch16(extra, 0x0002);
    OpenImage(unmarked, &result);
    EXPECT_EQ(result, -1);
}

// Walks the tree recursively and lists every file's full path. Child keys carry their trailing
// slash ("d/"), so prefix plus name joins correctly.
void CollectPaths(const ArchiveDirectory& node, const std::string& prefix, std::vector<std::string>& out)
{
    for (const auto& [name, entries] : node.files)
        out.push_back(prefix + name);
    for (const auto& [name, child] : node.children)
        CollectPaths(*child, prefix + name, out);
}

// Truncations and flipped bytes anywhere in an archive: opening and reading
// every entry it still lists stays within bounds (the sanitizers watch).
TEST_F(ZipArchiveTest, SurvivesTruncationsAndFlippedBytes)
{
    // Damaged copies of a plain and a zip64 image are made: one cut every 97 bytes of length, and
    // one with a flipped byte every 13 bytes.
    std::vector<ZipImage> variants;
    for (bool zip64 : {false, true}) {
        ZipBuilder builder;
        builder.Stored("s.txt", "stored")
            .Deflated("d/small.txt", NumberedLines(3000))
            .Deflated("d/big.txt", NumberedLines(12000))
            .Stored("d/raw.bin", PseudoRandomBytes(9000, 5))
            .Folder("e/");
        if (zip64)
            builder.Zip64();
        const ZipImage good = builder.Build();
        for (size_t length = 0; length < good.bytes.size(); length += 97) {
            variants.push_back(good);
            variants.back().bytes.resize(length);
        }
        for (size_t at = 0; at < good.bytes.size(); at += 13) {
            variants.push_back(good);
            // The XOR value changes with the position, so the flips do not all share one bit
            // pattern.
            variants.back().bytes[at] ^= uint8_t(0x5A + at);
        }
    }
    char buffer[4096];
    for (const ZipImage& variant : variants) {
        int result = -1;
        // The Open result is ignored on purpose, so whatever tree was filed before a failure is
        // still walked.
        auto archive = OpenImage(variant, &result);
        std::vector<std::string> paths;
        CollectPaths(archive->root, "", paths);
        for (const std::string& path : paths) {
            auto stream = archive->OpenStream(path);
            if (!stream)
                continue;
            // Draining, seeking, reading, pushing back and reading again exercise each stream path
            // on the damaged data. Results go unchecked because only staying within bounds
            // matters.
            while (stream->Read(buffer, sizeof buffer) > 0) {
            }
            stream->Seek(100, SEEK_SET);
            stream->Read(buffer, 10);
            stream->Ungetc('x');
            stream->Read(buffer, sizeof buffer);
        }
    }
}

TEST_F(ZipArchiveTest, CorruptStreamedDataShowsAsAShortRead)
{
    const std::string text = NumberedLines(30000);
    ZipImage image = ZipBuilder().Deflated("big.txt", text).Build();
    // The central record claims 90000 uncompressed bytes, but the read still returns exactly the
    // real text and stops where inflation ends.
    image.Patch32(image.centralOffsets[0] + 24, 90000);  // promises more than the data holds
    int result = -1;
    auto archive = OpenImage(image, &result);
    ASSERT_EQ(result, 0);
    auto stream = archive->OpenStream("big.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(ReadStream(*stream, 90000) == text);

    // Garbage in the middle of the deflated bytes: reading stops early, safely.
    const std::string lines = NumberedLines(20000);
    ZipImage garbled = ZipBuilder().Deflated("big.txt", lines).Build();
    // 400 bytes starting 2000 bytes past the local header are overwritten, which lands inside this
    // large entry's deflated data.
    for (uint32_t i = 0; i < 400; ++i)
        garbled.bytes[garbled.localOffsets[0] + 2000 + i] = uint8_t(i * 37);
    archive = OpenImage(garbled, &result);
    ASSERT_EQ(result, 0);
    stream = archive->OpenStream("big.txt");
    ASSERT_NE(stream, nullptr);
    const std::string got = ReadStream(*stream, uint32_t(lines.size()));
    EXPECT_LT(got.size(), lines.size());
    // Seeking into the damaged region still succeeds, and the read after it comes up short.
    EXPECT_EQ(stream->Seek(19000, SEEK_SET), 0);
    EXPECT_LT(ReadStream(*stream, 1000).size(), 1000u);
}

// Counts the entries in /proc/self/fd. The iterator's own descriptor is included in every count,
// so only differences between counts are meaningful.
size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Both sides of the whole-read size: a whole entry is read when it is opened
// and keeps no file open; a streamed one keeps its own handle on the zip file.
TEST_F(ZipArchiveTest, EntriesUpTo8192BytesAreReadWhole)
{
    // 8192 and 8193 bytes sit on either side of the whole-read size.
    const std::string exact = PseudoRandomBytes(8192, 1);
    const std::string over = PseudoRandomBytes(8193, 2);
    for (bool deflate : {false, true}) {
        ZipBuilder builder;
        deflate ? builder.Deflated("exact", exact).Deflated("over", over)
                : builder.Stored("exact", exact).Stored("over", over);
        int result = -1;
        auto archive = OpenImage(builder.Build(), &result);
        ASSERT_EQ(result, 0);
        const size_t before = OpenDescriptors();
        auto whole = archive->OpenStream("exact");
        ASSERT_NE(whole, nullptr);
        // Opening the whole entry leaves the descriptor count unchanged. Opening the streamed one
        // raises it by exactly one.
        EXPECT_EQ(OpenDescriptors(), before) << deflate;
        auto streamed = archive->OpenStream("over");
        ASSERT_NE(streamed, nullptr);
        EXPECT_EQ(OpenDescriptors(), before + 1) << deflate;
        EXPECT_TRUE(ReadStream(*whole, 9000) == exact) << deflate;
        EXPECT_TRUE(ReadStream(*streamed, 9000) == over) << deflate;
    }
}

TEST_F(ZipArchiveTest, StreamedEntriesSeekBothWays)
{
    const std::string text = NumberedLines(40000);
    for (bool deflate : {true, false}) {
        ZipBuilder builder;
        deflate ? builder.Deflated("big.txt", text) : builder.Stored("big.txt", text);
        // A second entry follows big.txt, so a read running past big.txt's end would pick up these
        // bytes. The check at the end of the file rules that out.
        builder.Stored("after.txt", "TRAILING BYTES THAT ARE NOT PART OF big.txt");
        int result = -1;
        auto archive = OpenImage(builder.Build(), &result);
        ASSERT_EQ(result, 0);
        auto s = archive->OpenStream("big.txt");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(ReadStream(*s, 100), text.substr(0, 100));
        ASSERT_EQ(s->Seek(10000, SEEK_SET), 0);
        EXPECT_EQ(ReadStream(*s, 3000), text.substr(10000, 3000));
        ASSERT_EQ(s->Seek(50, SEEK_SET), 0);  // out of both windows: inflation restarts
        EXPECT_EQ(ReadStream(*s, 5000), text.substr(50, 5000));
        // After reading 5000 bytes from offset 50 the position is 5050, so moving back 100 gives
        // 4950.
        ASSERT_EQ(s->Seek(-100, SEEK_CUR), 0);
        EXPECT_EQ(s->Tell(), 4950u);
        EXPECT_EQ(ReadStream(*s, 10), text.substr(4950, 10));
        ASSERT_EQ(s->Seek(-10, SEEK_END), 0);
        EXPECT_EQ(ReadStream(*s, 100), text.substr(text.size() - 10));  // never past the entry
        ASSERT_EQ(s->Seek(0, SEEK_SET), 0);
        EXPECT_TRUE(ReadStream(*s, uint32_t(text.size()) + 500) == text);

        const uint32_t size = uint32_t(text.size());
        // A seek to exactly the end is allowed. A seek past the end, a negative seek, and an
        // offset overflow through SEEK_CUR all return -1 and leave the position at size.
        ASSERT_EQ(s->Seek(size, SEEK_SET), 0);
        EXPECT_TRUE(s->IsAtEnd());
        EXPECT_EQ(s->Seek(size + 1, SEEK_SET), -1);
        EXPECT_EQ(s->Seek(-1, SEEK_SET), -1);
        EXPECT_EQ(s->Seek(INT64_MAX, SEEK_CUR), -1);
        EXPECT_EQ(s->Tell(), size);
        EXPECT_EQ(s->Seek(5, 9), 0);  // an unknown origin moves to the start
        EXPECT_EQ(s->Tell(), 0u);
    }
}

TEST_F(ZipArchiveTest, UngetcPushesBackUpTo32Bytes)
{
    // "small" (100 bytes) is read whole when opened, while "large" (10000 bytes) is over 8192 and
    // streams, so both push-back paths run.
    for (const std::string& size : {std::string("small"), std::string("large")}) {
        const std::string data = PseudoRandomBytes(size == "small" ? 100 : 10000, 3);
        int result = -1;
        auto archive = OpenImage(ZipBuilder().Deflated("d", data).Build(), &result);
        auto s = archive->OpenStream("d");
        ASSERT_NE(s, nullptr);
        // A push back at position 0 fails because there is nothing before the start.
        EXPECT_EQ(s->Ungetc('a'), -1);  // nothing before the start
        EXPECT_EQ(ReadStream(*s, 32), data.substr(0, 32));
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(s->Ungetc('A' + i), 0) << i;
        EXPECT_EQ(s->Ungetc('!'), -1);
        EXPECT_EQ(s->Tell(), 0u);
        std::string expected;
        // Pushed bytes come back last in, first out ('A'+31 first), then reading resumes with the
        // entry's own bytes at offset 32.
        for (int i = 31; i >= 0; --i)
            expected += char('A' + i);
        EXPECT_EQ(ReadStream(*s, 34), expected + data.substr(32, 2));
        EXPECT_EQ(s->Tell(), 34u);
    }
}

TEST_F(ZipArchiveTest, FolderRecordsMakeDirectories)
{
    int result = -1;
    auto archive = OpenImage(
        ZipBuilder().Folder("empty/").Stored("deep/er/f.txt", "f").Stored("/rooted.txt", "r").Build(), &result);
    ASSERT_EQ(result, 0);
    EXPECT_NE(archive->root.FindSubDir("empty/"), nullptr);
    // FindSubDir follows only the directory parts of the path and ignores the final name. A path
    // with no slash gives back the node it was called on.
    EXPECT_NE(archive->root.FindSubDir("deep/er/f.txt"), nullptr);
    EXPECT_EQ(archive->root.FindSubDir("deep/no/"), nullptr);
    EXPECT_EQ(archive->root.FindSubDir("x"), &archive->root);
    EXPECT_NE(archive->FindEntry("rooted.txt"), nullptr);
    EXPECT_EQ(archive->FindEntry("deep/er/F.txt"), nullptr);  // case matters inside
}

// Names of up to 65535 bytes can nest 32767 folders deep; filing, finding
// and dropping such a tree must neither recurse that deep nor take long.
TEST_F(ZipArchiveTest, DeeplyNestedNamesOpenAndClose)
{
    std::string deep;
    // "d/" is repeated while the name stays under 65535 - 4 bytes, leaving room for "f" plus up to
    // two digits. That nests a little under 32767 folders.
    while (deep.size() + 2 < 65535 - 4)
        deep += "d/";
    ZipBuilder builder;
    for (int i = 0; i < 16; ++i)
        builder.Stored(deep + "f" + std::to_string(i), "deep " + std::to_string(i));
    int result = -1;
    auto archive = OpenImage(builder.Build(), &result);
    ASSERT_EQ(result, 0);
    auto stream = archive->OpenStream(deep + "f7");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadStream(*stream, 10), "deep 7");
    EXPECT_NE(archive->root.FindSubDir(deep), nullptr);
    archive.reset();
}

TEST_F(ZipArchiveTest, TreesKeepTheNewestEntryPerOwnerFirst)
{
    // Plain is a minimal ArchiveEntry with no data of its own, used only to stand in the owner
    // lists.
    struct Plain : ArchiveEntry {};
    int result = -1;
    auto archive = OpenImage(ZipBuilder().Stored("a/b.txt", "zip").Build(), &result);
    // The addresses of these two ints serve as distinct owners.
    int ownerA = 0;
    int ownerB = 0;
    archive->AddEntry(std::make_unique<Plain>(), "a/b.txt", &ownerA);
    archive->AddEntry(std::make_unique<Plain>(), "a/b.txt", &ownerB);
    // Each file name keeps a list of entries and FindEntry returns the front one, so the entry
    // added most recently wins.
    EXPECT_EQ(archive->FindEntry("a/b.txt")->owner, &ownerB);
    std::unique_ptr<ArchiveEntry> removed = archive->RemoveEntry("a/b.txt", &ownerB);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->name, "b.txt");
    // Removing ownerB's entry uncovers ownerA's entry, and a second removal for ownerB finds
    // nothing.
    EXPECT_EQ(archive->FindEntry("a/b.txt")->owner, &ownerA);
    EXPECT_EQ(archive->RemoveEntry("a/b.txt", &ownerB), nullptr);
    archive->RemoveEntry("a/b.txt", &ownerA);
    // Entries from the zip itself are owned by the archive object.
    EXPECT_EQ(archive->FindEntry("a/b.txt")->owner, archive.get());
    archive->RemoveEntry("a/b.txt", archive.get());
    EXPECT_EQ(archive->FindEntry("a/b.txt"), nullptr);
    // Removing the last entry leaves an empty list under the name, so FindEntry and OpenStream
    // return null while the key remains.
    EXPECT_EQ(archive->root.FindSubDir("a/")->files.count("b.txt"), 1u);  // the empty list stays
    EXPECT_EQ(archive->OpenStream("a/b.txt"), nullptr);

    // SplitFirstDirectory returns the first directory with its slash and the one after it. A path
    // with no directory gives two empty strings.
    EXPECT_EQ(SplitFirstDirectory("a/b/c.txt"), std::make_pair(std::string("a/"), std::string("b/")));
    EXPECT_EQ(SplitFirstDirectory("a/"), std::make_pair(std::string("a/"), std::string()));
    EXPECT_EQ(SplitFirstDirectory("c.txt"), std::make_pair(std::string(), std::string()));
    EXPECT_EQ(SplitDirectoryAndName("a/b/c.txt"), std::make_pair(std::string("a/b/"), std::string("c.txt")));
    EXPECT_EQ(SplitDirectoryAndName("c.txt"), std::make_pair(std::string(), std::string("c.txt")));
}

TEST_F(ZipArchiveTest, MountsKeepSeparateTreesAndStreamsOutliveThem)
{
    MountZip(ZipBuilder().Stored("a/b.txt", "one").Build(), "one.zip", temp / "one");
    MountZip(ZipBuilder().Stored("a/b.txt", "two").Build(), "two.zip", temp / "two");
    // Both mounts have the same inner path, and each reads its own content, so their trees are
    // separate.
    EXPECT_EQ(ReadAll(temp / "one/a/b.txt"), "one");
    EXPECT_EQ(ReadAll(temp / "two/a/b.txt"), "two");

    const std::string big = NumberedLines(20000);
    MountZip(ZipBuilder().Deflated("big.txt", big).Build(), "big.zip", temp / "big");
    VfsFile* f = VfsOpen((temp / "big/big.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    // The mount is removed while the streamed file is still open. The read below must still return
    // every byte.
    VirtualFileSystem::Instance().MountVirtualDirectory((temp / "big").c_str(), nullptr);
    std::string text(big.size(), '\0');
    EXPECT_EQ(VfsRead(text.data(), 1, text.size(), f), big.size());
    EXPECT_TRUE(text == big);
    VfsClose(f);
}

TEST_F(ZipArchiveTest, MemoryBlockCallbacksServeMinizip)
{
    const ZipImage image = ZipBuilder().Stored("s.txt", "stored").Deflated("d.txt", NumberedLines(5000)).Build();
    // MemoryBlock wraps the image bytes and their size. It is passed to the callbacks through
    // minizip's file-name argument.
    const MemoryBlock block{image.bytes.data(), uint32_t(image.bytes.size())};

    // A write-mode open returns null. Only a read-only open of the existing block succeeds.
    EXPECT_EQ(MemoryBlockOpen(nullptr, reinterpret_cast<const char*>(&block), ZLIB_FILEFUNC_MODE_WRITE), nullptr);
    voidpf file = MemoryBlockOpen(nullptr, reinterpret_cast<const char*>(&block),
                                  ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
    ASSERT_NE(file, nullptr);
    // Seeking to exactly the block's size succeeds, and a read there returns 0 bytes. One byte
    // further gives -2 and the position stays at size.
    EXPECT_EQ(MemoryBlockSeek(nullptr, file, block.size, ZLIB_FILEFUNC_SEEK_SET), 0);
    char byte;
    EXPECT_EQ(MemoryBlockRead(nullptr, file, &byte, 1), 0u);
    EXPECT_EQ(MemoryBlockSeek(nullptr, file, block.size + 1, ZLIB_FILEFUNC_SEEK_SET), -2);
    EXPECT_EQ(MemoryBlockTell(nullptr, file), long(block.size));
    // uLong(-4) is read as a signed offset, so SEEK_END moves to 4 bytes before the end.
    EXPECT_EQ(MemoryBlockSeek(nullptr, file, uLong(-4), ZLIB_FILEFUNC_SEEK_END), 0);
    EXPECT_EQ(MemoryBlockTell(nullptr, file), long(block.size) - 4);
    // Going back by the whole size from size - 4 would end below zero. This, and both overflowing
    // offsets, return -2 and keep the position at size - 4.
    EXPECT_EQ(MemoryBlockSeek(nullptr, file, uLong(-long(block.size)), ZLIB_FILEFUNC_SEEK_CUR), -2);
    EXPECT_EQ(MemoryBlockSeek(nullptr, file, uLong(INT64_MAX), ZLIB_FILEFUNC_SEEK_CUR), -2);
    EXPECT_EQ(MemoryBlockSeek(nullptr, file, uLong(INT64_MAX), ZLIB_FILEFUNC_SEEK_END), -2);
    EXPECT_EQ(MemoryBlockTell(nullptr, file), long(block.size) - 4);
    // An unknown origin returns -1, unlike the range failures above.
    EXPECT_EQ(MemoryBlockSeek(nullptr, file, 0, 7), -1);
    EXPECT_EQ(MemoryBlockWrite(nullptr, file, "abc", 3), 3u);
    EXPECT_EQ(MemoryBlockError(nullptr, file), 0);
    EXPECT_EQ(MemoryBlockClose(nullptr, file), 0);

    // OpenZipInMemory gives minizip a handle over the block, and reading d.txt through it returns
    // the full deflated text.
    unzFile zip = OpenZipInMemory(block);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(unzLocateFile(zip, "d.txt", 1), UNZ_OK);
    ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
    std::string text(6000, '\0');
    text.resize(size_t(unzReadCurrentFile(zip, text.data(), unsigned(text.size()))));
    EXPECT_TRUE(text == NumberedLines(5000));
    unzCloseCurrentFile(zip);
    unzClose(zip);

    // The first 40 bytes hold no end record, so no handle is made.
    const MemoryBlock junk{image.bytes.data(), 40};
    EXPECT_EQ(OpenZipInMemory(junk), nullptr);
}

}  // namespace
