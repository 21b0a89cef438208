/*
 * Checks VfsFileStream's open modes on real files and on archive entries through the StreamBase
 * interface. A single stream object is reopened with different modes, and each Open replaces the
 * file held before. QueryCapabilities changes with the mode and is 0 while nothing is open.
 * Archive entries open only for READ, seek both ways and refuse writes.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/VfsFixture.h"
#include "vfs/VfsFileStream.h"

namespace {

using VfsFileStreamTest = VfsTest;

// Reads up to 4096 bytes from the cursor and shrinks the string to the count ReadBytes returned,
// which is enough for every file here.
std::string ReadRest(StreamBase& s)
{
    std::string out(4096, '\0');
    out.resize(s.ReadBytes(out.data(), uint32_t(out.size())));
    return out;
}

TEST_F(VfsFileStreamTest, OpenModesOnRealFiles)
{
    VfsFileStream s;
    // A stream with nothing open has no capabilities and no cursor, and refuses to move the
    // cursor.
    EXPECT_EQ(s.QueryCapabilities(), 0u);
    EXPECT_EQ(s.GetCursor(), kStreamNoCursor);
    EXPECT_EQ(s.SetCursor(0), -1);

    EXPECT_FALSE(s.Open((temp / "missing.txt").c_str(), VfsFileStream::WRITE));
    EXPECT_FALSE(s.Open((temp / "missing.txt").c_str(), VfsFileStream::READ));
    EXPECT_FALSE(s.Open((temp / "x.txt").c_str(), 6));
    EXPECT_FALSE(s.Open("", VfsFileStream::READ_WRITE_NEW));
    EXPECT_FALSE(s.Open(nullptr, VfsFileStream::READ_WRITE_NEW));
    EXPECT_FALSE(s.Open(temp.Path().c_str(), VfsFileStream::READ));  // a folder
    EXPECT_FALSE(temp.Exists("missing.txt"));

    // READ_WRITE_AFFIRM creates the missing folders and the file.
    ASSERT_TRUE(s.Open((temp / "new/dir/f.bin").c_str(), VfsFileStream::READ_WRITE_AFFIRM));
    EXPECT_EQ(s.QueryCapabilities(), 7u);
    EXPECT_EQ(s.GetLength(), 0u);
    // Printf returns 9, the length of "answer=42".
    EXPECT_EQ(s.Printf("%s=%d", "answer", 42), 9u);
    EXPECT_EQ(s.GetLength(), 9u);
    EXPECT_EQ(s.Seek(0, STREAM_SEEK_SET), 0);
    EXPECT_EQ(ReadRest(s), "answer=42");
    s.Close();
    EXPECT_EQ(temp.ReadFile("new/dir/f.bin"), "answer=42");

    ASSERT_TRUE(s.Open((temp / "new/dir/f.bin").c_str(), VfsFileStream::READ_WRITE_AFFIRM));
    EXPECT_EQ(s.GetLength(), 9u);  // an existing file is kept
    // WRITE keeps the file's contents, so writing "ANS" over the first three bytes leaves the
    // length at 9.
    ASSERT_TRUE(s.Open((temp / "new/dir/f.bin").c_str(), VfsFileStream::WRITE));
    EXPECT_EQ(s.QueryCapabilities(), 6u);
    EXPECT_EQ(s.WriteBytes("ANS", 3), 3u);
    EXPECT_EQ(s.GetLength(), 9u);
    // APPEND writes at the end, so the length grows to 10.
    ASSERT_TRUE(s.Open((temp / "new/dir/f.bin").c_str(), VfsFileStream::APPEND));
    EXPECT_EQ(s.WriteBytes("!", 1), 1u);
    EXPECT_EQ(s.GetLength(), 10u);
    ASSERT_TRUE(s.Open((temp / "new/dir/f.bin").c_str(), VfsFileStream::READ));
    EXPECT_EQ(s.QueryCapabilities(), 5u);
    EXPECT_EQ(ReadRest(s), "ANSwer=42!");
    EXPECT_EQ(s.WriteBytes("x", 1), 0u);

    // READ_WRITE_NEW empties an existing file.
    ASSERT_TRUE(s.Open((temp / "new/dir/f.bin").c_str(), VfsFileStream::READ_WRITE_NEW));
    EXPECT_EQ(s.GetLength(), 0u);
    s.Close();
    EXPECT_EQ(temp.ReadFile("new/dir/f.bin"), "");
    // READ_WRITE_NEW also creates missing folders, as READ_WRITE_AFFIRM does.
    ASSERT_TRUE(s.Open((temp / "other/f.bin").c_str(), VfsFileStream::READ_WRITE_NEW));
    EXPECT_TRUE(temp.Exists("other/f.bin"));
}

TEST_F(VfsFileStreamTest, ArchiveEntriesReadAndSeek)
{
    const std::string text = NumberedLines(20000);
    MountZip(ZipBuilder().Deflated("big.txt", text).Stored("s.txt", "small").Build(), "s.zip", temp / "m");
    VfsFileStream s;
    ASSERT_TRUE(s.Open((temp / "m/big.txt").c_str(), VfsFileStream::READ));
    EXPECT_EQ(s.GetLength(), text.size());
    EXPECT_EQ(s.Seek(15000, STREAM_SEEK_SET), 0);  // forwards, within the entry
    EXPECT_EQ(s.ReadString(10), text.substr(15000, 10));
    // uint32_t(-14000) wraps around, and SEEK_CUR treats it as a move back of 14000, from 15010 to
    // 1010.
    EXPECT_EQ(s.Seek(uint32_t(-14000), STREAM_SEEK_CUR), 0);
    EXPECT_EQ(s.GetCursor(), 1010u);
    EXPECT_EQ(s.ReadString(6), text.substr(1010, 6));
    // Seeking past the end of an entry fails, while seeking exactly to the end succeeds.
    EXPECT_EQ(s.Seek(1, STREAM_SEEK_END), -1);
    EXPECT_EQ(s.Seek(0, STREAM_SEEK_END), 0);
    EXPECT_TRUE(s.IsAtEnd());
    EXPECT_EQ(s.WriteBytes("x", 1), 0u);
    EXPECT_EQ(s.Flush(), 0);

    ASSERT_TRUE(s.Open((temp / "m/s.txt").c_str(), VfsFileStream::READ));
    EXPECT_EQ(ReadRest(s), "small");
    // Every writing mode is refused for an entry, and nothing is created on disk where the mount
    // is.
    for (uint32_t mode : {VfsFileStream::APPEND, VfsFileStream::READ_WRITE, VfsFileStream::READ_WRITE_AFFIRM,
                          VfsFileStream::READ_WRITE_NEW, VfsFileStream::WRITE})
        EXPECT_FALSE(s.Open((temp / "m/s.txt").c_str(), mode)) << mode;
    EXPECT_FALSE(temp.Exists("m"));
}

}  // namespace
