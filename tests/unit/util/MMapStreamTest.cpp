/*
 * Tests MMapStream, a file stream that reads through the file unless SetupViews has mapped ranges
 * covering a request, in which case MapPointer hands out a pointer into a view. Each fixture test
 * writes a fresh 20000-byte temp file named by process id. It routes log output into a LogCapture,
 * and the tests match its exact lines to see opens, view setups and closes. Copies share one open
 * file, and only the last holder to close logs the close.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "util/MMapStream.h"

namespace {

// Set in SetUp and cleared in TearDown, so CountLogLines works only inside MMapFixture tests.
LogCapture* gCapture = nullptr;

size_t CountLogLines(const std::string& prefix)
{
    return gCapture->CountStartingWith(prefix);
}

// A file of `size` bytes where byte i is (i * 13 + i / 256) mod 256.
struct MMapFixture : testing::Test {
    void SetUp() override
    {
        capture = std::make_unique<LogCapture>();
        gCapture = capture.get();
        path = testing::TempDir() + "mmap_stream_" + std::to_string(::getpid()) + ".bin";
        WriteFile(20000);
    }
    void TearDown() override
    {
        std::remove(path.c_str());
        gCapture = nullptr;
        capture.reset();
    }
    void WriteFile(size_t size)
    {
        bytes.resize(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 13 + i / 256);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::vector<uint8_t> Slice(size_t from, size_t n) const
    {
        return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + from + n);
    }
    static std::vector<uint8_t> Read(MMapStream& s, uint32_t n)
    {
        std::vector<uint8_t> out(n);
        // ReadBytes returns the count actually read, so the vector is cut to what the stream gave,
        // e.g. 10 of 100 at the file's end.
        out.resize(s.ReadBytes(out.data(), n));
        return out;
    }

    std::string path;
    std::vector<uint8_t> bytes;
    std::unique_ptr<LogCapture> capture;
};

TEST_F(MMapFixture, MissingFileFailsAndLogs)
{
    MMapStream s;
    const std::string missing = path + ".missing";
    EXPECT_FALSE(s.Open(missing.c_str()));
    ASSERT_EQ(capture->lines.size(), 1u);
    // The log text is matched exactly, including the error code.
    EXPECT_EQ(capture->lines[0], "CreateFile(" + missing + "): INVALID_HANDLE_VALUE (GetLastError() == 2)\n");
    EXPECT_EQ(s.QueryCapabilities(), 5u);
    uint8_t b[4];
    // After a failed Open, reads yield nothing and no pointer is mapped.
    EXPECT_EQ(s.ReadBytes(b, 4), 0u);
    EXPECT_EQ(s.MapPointer(1), nullptr);
    EXPECT_FALSE(s.IsOpen());
}

TEST_F(MMapFixture, WithoutViewsReadsThroughTheFile)
{
    MMapStream s;
    ASSERT_TRUE(s.Open(path.c_str()));
    EXPECT_EQ(capture->lines.back(), "MMapStream::Open( " + path + " ): success\n");
    EXPECT_EQ(s.GetLength(), 20000u);
    EXPECT_EQ(Read(s, 16), Slice(0, 16));
    EXPECT_EQ(s.GetCursor(), 16u);
    EXPECT_EQ(s.MapPointer(4), nullptr);
    // -10 is passed as its unsigned wrap and lands the cursor at 20000 - 10 = 19990; the expected
    // zero return marks a successful seek.
    EXPECT_EQ(s.Seek(uint32_t(-10), STREAM_SEEK_END), 0);
    EXPECT_EQ(Read(s, 100), Slice(19990, 10));
    EXPECT_TRUE(s.IsAtEnd());
}

TEST_F(MMapFixture, MapPointerNeedsAViewHoldingEveryByte)
{
    MMapStream s;
    ASSERT_TRUE(s.Open(path.c_str()));
    s.SetupViews({{0, 500}});
    s.SetCursor(490);
    // 490 + 16 = 506 runs past the view's end at 500, so no pointer is given and the cursor stays
    // put; a successful MapPointer advances it by the length.
    EXPECT_EQ(s.MapPointer(16), nullptr);
    EXPECT_EQ(s.GetCursor(), 490u);
    s.SetCursor(100);
    const uint8_t* p = s.MapPointer(16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 16), Slice(100, 16));
    EXPECT_EQ(s.GetCursor(), 116u);
    // A read across the view's end takes the file.
    s.SetCursor(490);
    EXPECT_EQ(Read(s, 16), Slice(490, 16));
    EXPECT_EQ(s.GetCursor(), 506u);
}

TEST_F(MMapFixture, AdjacentRangesShareOneView)
{
    MMapStream s;
    ASSERT_TRUE(s.Open(path.c_str()));
    capture->lines.clear();
    // The two touching ranges merge into one view from 0 to 200, logged as 0x000000c8, so a
    // 150-byte pointer from offset 50 fits.
    s.SetupViews({{0, 100}, {100, 100}});
    ASSERT_EQ(capture->lines.size(), 1u);
    char expect[128];
    std::snprintf(expect, sizeof expect, "MMapStream::SetupViews( %s, 0x00000000, 0x000000c8 ): success (largest block was 0x%08x)",
                  path.c_str(), MMapStream::LargestFreeBlock());
    // The largest block may shift between two measurements; compare up to it.
    EXPECT_EQ(capture->lines[0].substr(0, capture->lines[0].rfind("0x")), std::string(expect).substr(0, std::string(expect).rfind("0x")));
    s.SetCursor(50);
    EXPECT_NE(s.MapPointer(150), nullptr);
}

TEST_F(MMapFixture, ViewsAtAnyOffsetAndRefusedViewsFallBack)
{
    MMapStream s;
    ASSERT_TRUE(s.Open(path.c_str()));
    capture->lines.clear();
    // Unaligned start; a range past the file's end; an empty range.
    s.SetupViews({{5001, 300}});
    s.SetupViews({{19990, 100}});
    s.SetupViews({{7000, 0}});
    // 0x00001389 and 0x0000012c are 5001 and 300, so an unaligned start still maps. The range at
    // 19990 ends at 20090, past the file, and fails when the view is created; the empty range
    // fails too.
    EXPECT_EQ(CountLogLines("MMapStream::SetupViews( " + path + ", 0x00001389, 0x0000012c ): success"), 1u);
    EXPECT_EQ(CountLogLines("MMapView::Initialize( hFileMap, 19990, 100 ): failed due to error: "), 1u);
    EXPECT_EQ(CountLogLines("MMapStream::SetupViews( " + path + ", 0x00004e16, 0x00000064 ): FAILED"), 1u);
    EXPECT_EQ(CountLogLines("MMapStream::SetupViews( " + path + ", 0x00001b58, 0x00000000 ): FAILED"), 1u);

    s.SetCursor(5001);
    const uint8_t* p = s.MapPointer(300);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 300), Slice(5001, 300));

    // The failed views hold nothing: reads take the file, whatever the cursor.
    for (uint32_t at : {0u, 3u, 19990u, 12345u}) {
        SCOPED_TRACE(at);
        s.SetCursor(at);
        EXPECT_EQ(s.MapPointer(4), nullptr);
        EXPECT_EQ(Read(s, 4), Slice(at, 4));
    }
}

TEST_F(MMapFixture, CopiesShareTheFileAndKeepTheirCursors)
{
    auto* original = new MMapStream;
    ASSERT_TRUE(original->Open(path.c_str()));
    original->SetupViews({{0, 20000}});
    original->SetCursor(10);
    MMapStream copy(*original);
    EXPECT_EQ(copy.GetCursor(), 10u);
    copy.SetCursor(1000);
    EXPECT_EQ(Read(*original, 4), Slice(10, 4));

    original->Close();
    original->Close();  // a second close gives up nothing more
    EXPECT_EQ(original->GetLength(), 0u);
    delete original;
    // Closing and deleting a stream whose file a copy still holds logs no close.
    EXPECT_EQ(CountLogLines("MMapStream::Close("), 0u);

    const uint8_t* p = copy.MapPointer(8);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), Slice(1000, 8));

    MMapStream assigned;
    assigned = copy;
    // Self-assignment must keep the share; the read below depends on it.
    assigned = assigned;
    copy.Close();
    EXPECT_EQ(Read(assigned, 4), Slice(1008, 4));
    assigned.Close();
    // Only the last holder's Close gives up the file and logs success, exactly once.
    EXPECT_EQ(CountLogLines("MMapStream::Close( " + path + " ): success\n"), 1u);
}

TEST_F(MMapFixture, ReopenGivesUpTheOldShare)
{
    MMapStream s;
    ASSERT_TRUE(s.Open(path.c_str()));
    ASSERT_TRUE(s.Open(path.c_str()));
    // Opening a stream that is already open first closes the old share, which logs one close.
    EXPECT_EQ(CountLogLines("MMapStream::Close("), 1u);
    EXPECT_EQ(Read(s, 3), Slice(0, 3));
}

TEST(MMapStream, LargestFreeBlockDoesNotWrap)
{
    const uint32_t largest = MMapStream::LargestFreeBlock();
    // A 64-bit process has terabytes free: the answer is near 4 GB, not the
    // low bits of a huge number.
    EXPECT_GE(largest, 0xF0000000u);
    EXPECT_EQ(largest % 4096, 0u);
}

}  // namespace
