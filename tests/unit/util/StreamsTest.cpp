/*
 * Tests the byte stream classes against their reading, writing, seeking and counting rules, mostly
 * through tables of cases. MemoryStream covers growth across chunks, FixedBufferStream covers a
 * block of fixed size, and LineCountingStream wraps another stream and keeps a line count.
 * ScriptedStream is a minimal read-only stream of unknown length with a chosen capability set, so
 * the StreamBase defaults can be seen on their own. Pattern and ReadAll build data and drain a
 * stream so round trips compare byte for byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/FixedBufferStream.h"
#include "util/LineCountingStream.h"
#include "util/MemoryStream.h"

namespace {

std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

std::vector<uint8_t> ReadAll(StreamBase& s, uint32_t piece)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(piece);
    // Reading stops at the first short read, so when the total is a multiple of piece one extra
    // read returning 0 ends the loop.
    for (;;) {
        uint32_t got = s.ReadBytes(buf.data(), piece);
        out.insert(out.end(), buf.begin(), buf.begin() + got);
        if (got < piece)
            return out;
    }
}

// Read-only bytes with a configurable capability set and an unknown length.
class ScriptedStream : public StreamBase {
public:
    // Only the members below are overridden, so length, writing and flushing fall back to the
    // StreamBase defaults checked in DefaultsOfTheInterface.
    ScriptedStream(std::string bytes, uint32_t caps) : bytes_(std::move(bytes)), caps_(caps) {}
    uint32_t QueryCapabilities() const override { return caps_; }
    uint32_t GetCursor() const override { return cursor_; }
    uint32_t ReadBytes(void* dest, uint32_t n) override
    {
        // A cursor set past the data leaves 0 bytes, so the copy below has length 0 and the cursor
        // stays where it was put.
        uint32_t left = cursor_ < bytes_.size() ? uint32_t(bytes_.size()) - cursor_ : 0;
        n = n < left ? n : left;
        std::memcpy(dest, bytes_.data() + cursor_, n);
        cursor_ += n;
        return n;
    }
    // Any position is taken without a check and reported as success.
    int SetCursor(uint32_t p) override
    {
        cursor_ = p;
        return 0;
    }

private:
    std::string bytes_;
    uint32_t caps_;
    uint32_t cursor_ = 0;
};

TEST(MemoryStream, StartsEmpty)
{
    MemoryStream s;
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetCursor(), 0u);
    EXPECT_TRUE(s.IsAtEnd());
    EXPECT_EQ(s.QueryCapabilities(), 7u);
    uint8_t b;
    EXPECT_EQ(s.ReadBytes(&b, 1), 0u);
    EXPECT_EQ(s.ChunkCount(), 0u);
}

TEST(MemoryStream, RoundTripsAcrossChunkBoundaries)
{
    struct Case {
        size_t size;
        uint32_t writePiece, readPiece, chunks;
    };
    // The expected counts show 2047 bytes fitting one chunk while 2048 already take two, and the
    // write and read piece sizes are chosen to cross those borders unevenly.
    const Case cases[] = {
        {2047, 2047, 2047, 1}, {2048, 2048, 2048, 2}, {2049, 2049, 1000, 2},
        {2049, 1, 2049, 2},    {5000, 700, 333, 3},   {6144, 3000, 4096, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        MemoryStream s;
        const auto data = Pattern(c.size);
        // Each write is cut to what is left, so the last piece may be shorter than writePiece.
        for (size_t off = 0; off < c.size; off += c.writePiece) {
            uint32_t n = uint32_t(std::min<size_t>(c.writePiece, c.size - off));
            ASSERT_EQ(s.WriteBytes(data.data() + off, n), n);
        }
        EXPECT_EQ(s.GetLength(), c.size);
        EXPECT_EQ(s.ChunkCount(), c.chunks);
        ASSERT_EQ(s.SetCursor(0), 0);
        EXPECT_EQ(ReadAll(s, c.readPiece), data);
        EXPECT_TRUE(s.IsAtEnd());
    }
}

TEST(MemoryStream, OverwriteKeepsLengthAndRawCursorPastEndReadsNothing)
{
    MemoryStream s;
    s.Printf("abcdef");
    ASSERT_EQ(s.Seek(2, STREAM_SEEK_SET), 0);
    // Writing inside the data overwrites bytes 2 and 3 and does not move the end, so the length
    // stays 6.
    EXPECT_EQ(s.WriteBytes("XY", 2), 2u);
    EXPECT_EQ(s.GetLength(), 6u);
    s.SetCursor(0);
    EXPECT_EQ(s.ReadString(6), "abXYef");

    EXPECT_EQ(s.SetCursor(100), 0);  // raw: unchecked
    uint8_t b;
    EXPECT_EQ(s.ReadBytes(&b, 1), 0u);
    // The cursor at 100 is not equal to the length 6, so the stream does not count as being at its
    // end even though nothing can be read.
    EXPECT_FALSE(s.IsAtEnd());
}

TEST(MemoryStream, FreedChunksHoldNothingToRead)
{
    MemoryStream s;
    // 3000 bytes spread over more than one chunk, so FreeChunks has several to release.
    s.Printf("%s", std::string(3000, 'q').c_str());
    s.SetCursor(0);
    s.FreeChunks();
    EXPECT_EQ(s.ChunkCount(), 0u);
    uint8_t b[16];
    EXPECT_EQ(s.ReadBytes(b, sizeof b), 0u);
    // A new chunk size is taken only while no chunks exist, and never 0.
    EXPECT_FALSE(s.SetChunkSize(0));
    EXPECT_TRUE(s.SetChunkSize(16));
    // With a chunk size of 16, 17 bytes need a second chunk, and since chunks now exist the next
    // size change is refused.
    s.WriteBytes("0123456789abcdefg", 17);
    EXPECT_EQ(s.ChunkCount(), 2u);
    EXPECT_FALSE(s.SetChunkSize(32));
}

TEST(MemoryStream, WriteNeverWrapsThePosition)
{
    MemoryStream s;
    // Any write here would carry the position past 0xFFFFFFFF, so the stream takes no bytes and
    // allocates no chunk.
    s.SetCursor(0xFFFFFFFFu);
    EXPECT_EQ(s.WriteBytes("x", 1), 0u);
    EXPECT_EQ(s.ChunkCount(), 0u);
    EXPECT_EQ(s.GetLength(), 0u);
}

TEST(StreamSeek, RefusesTargetsBeyondCursorAndLength)
{
    struct Case {
        uint32_t cursor, offset, whence;
        int result;
        uint32_t after;
    };
    // Stream of length 5.
    const Case cases[] = {
        {0, 10, STREAM_SEEK_SET, -1, 0},
        {0, 5, STREAM_SEEK_SET, 0, 5},
        {0, 6, STREAM_SEEK_SET, -1, 0},
        {4, 2, STREAM_SEEK_CUR, -1, 4},
        {4, uint32_t(-3), STREAM_SEEK_CUR, 0, 1},
        {4, uint32_t(-2), STREAM_SEEK_END, 0, 3},
        {1, 1, STREAM_SEEK_END, -1, 1},
        {3, uint32_t(-1), STREAM_SEEK_SET, -1, 3},  // a negative offset is a huge target
        {3, 2, 7, 0, 0},                            // unknown whence goes to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor << " " << int(c.offset) << " " << c.whence);
        MemoryStream s;
        s.WriteBytes("abcde", 5);
        s.SetCursor(c.cursor);
        EXPECT_EQ(s.Seek(c.offset, c.whence), c.result);
        EXPECT_EQ(s.GetCursor(), c.after);
    }
}

TEST(StreamSeek, UnknownLengthAndMissingCapability)
{
    ScriptedStream unknown("abcdef", STREAM_CAN_READ | STREAM_CAN_SEEK);
    EXPECT_EQ(unknown.Seek(0, STREAM_SEEK_END), -1);
    // With the length unknown, a target past the current cursor (1 > 0) cannot be checked and is
    // refused, while going back from 4 to 2 works.
    EXPECT_EQ(unknown.Seek(1, STREAM_SEEK_SET), -1);  // past the cursor, length unknown
    unknown.SetCursor(4);
    EXPECT_EQ(unknown.Seek(2, STREAM_SEEK_SET), 0);
    EXPECT_EQ(unknown.GetCursor(), 2u);

    ScriptedStream fixed("abcdef", STREAM_CAN_READ);
    fixed.SetCursor(4);
    // Without STREAM_CAN_SEEK even a seek backwards fails and the cursor stays at 4.
    EXPECT_EQ(fixed.Seek(0, STREAM_SEEK_SET), -1);
    EXPECT_EQ(fixed.GetCursor(), 4u);
}

TEST(StreamBase, DefaultsOfTheInterface)
{
    ScriptedStream s("ab", STREAM_CAN_READ);
    EXPECT_EQ(s.Flush(), 0);
    EXPECT_EQ(s.GetLength(), kStreamUnknownLength);
    EXPECT_EQ(s.WriteBytes("x", 1), 0u);
    EXPECT_FALSE(s.IsAtEnd());
}

TEST(StreamBase, PeekLeavesTheCursor)
{
    MemoryStream s;
    s.WriteBytes("hello", 5);
    s.SetCursor(1);
    char buf[3];
    EXPECT_EQ(s.PeekBytes(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "ell");
    EXPECT_EQ(s.GetCursor(), 1u);

    ScriptedStream noSeek("hello", STREAM_CAN_READ);
    // Without seeking, a peek cannot rewind, so the two bytes are consumed and the cursor moves to
    // 2; with no capabilities nothing is read at all.
    EXPECT_EQ(noSeek.PeekBytes(buf, 2), 2u);
    EXPECT_EQ(noSeek.GetCursor(), 2u);
    ScriptedStream nothing("hello", 0);
    EXPECT_EQ(nothing.PeekBytes(buf, 2), 0u);
}

TEST(StreamBase, ReadPaddedString)
{
    struct Case {
        std::string bytes;
        std::string text;
        uint32_t cursorAfter;
    };
    const Case cases[] = {
        {std::string("\x03\0\0\0abc\0x", 9), "abc", 8},
        {std::string("\x04\0\0\0abcdx", 9), "abcd", 8},
        {std::string("\x04\0\0\0ab\0d", 8), "ab", 8},
        {std::string("\x01\0\0\0z\0\0\0y", 9), "z", 8},
        {std::string("\0\0\0\0y", 5), "", 4},
        {std::string("\x02\0", 2), "", 2},                // short length reads as 0
        {std::string("\x09\0\0\0abc", 7), "abc", 7},      // short body: what came
        {std::string("\xff\xff\xff\xff" "ab", 6), "ab", 6},  // a damaged length reads what is there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FixedBufferStream s;
        s.OpenReadOnly(c.bytes.data(), uint32_t(c.bytes.size()));
        EXPECT_EQ(s.ReadPaddedString(), c.text);
        EXPECT_EQ(s.GetCursor(), c.cursorAfter);
    }
    // Without seeking the padding stays unread.
    ScriptedStream noSeek(std::string("\x03\0\0\0abc\0x", 9), STREAM_CAN_READ);
    // The padding is skipped by seeking, so a stream that cannot seek stops right after the 3 text
    // bytes at 7.
    EXPECT_EQ(noSeek.ReadPaddedString(), "abc");
    EXPECT_EQ(noSeek.GetCursor(), 7u);
}

TEST(StreamBase, ReadStringCutsAtNulAndShortReads)
{
    MemoryStream s;
    std::string big(3000, 'k');
    big[2500] = '\0';
    s.WriteBytes(big.data(), uint32_t(big.size()));
    s.SetCursor(0);
    EXPECT_EQ(s.ReadString(0), "");
    // The read consumes all 2600 bytes even though the text ends at the NUL at 2500, which is why
    // the next read finds only 3000-2600 = 400 bytes.
    EXPECT_EQ(s.ReadString(2600), std::string(2500, 'k'));  // heap buffer
    EXPECT_EQ(s.ReadString(1000), std::string(400, 'k'));   // short read
    EXPECT_TRUE(s.IsAtEnd());
}

TEST(StreamBase, TypedReadsAreLittleEndianWithDefault)
{
    MemoryStream s;
    s.Write<uint32_t>(0x11223344u);
    s.Write<float>(1.5f);
    s.Write<uint8_t>(0xAB);
    s.SetCursor(0);
    uint8_t raw[4];
    s.PeekBytes(raw, 4);
    // The lowest byte of 0x11223344 comes first in the stream, so the layout is little-endian.
    EXPECT_EQ(raw[0], 0x44);
    EXPECT_EQ(s.Read<uint32_t>(), 0x11223344u);
    EXPECT_EQ(s.Read<float>(), 1.5f);
    // A two-byte read with only one byte left returns the given default instead of a partial
    // value.
    EXPECT_EQ(s.Read<uint16_t>(7), 7);  // one byte left: the default
}

TEST(StreamBase, WriteStreamCopies)
{
    const auto data = Pattern(5000);
    MemoryStream src;
    src.WriteBytes(data.data(), uint32_t(data.size()));

    src.SetCursor(0);
    MemoryStream all;
    EXPECT_EQ(all.WriteStream(src), 5000u);
    all.SetCursor(0);
    EXPECT_EQ(ReadAll(all, 4096), data);

    for (uint32_t n : {0u, 1u, 1024u, 1025u, 3000u, 9000u}) {
        SCOPED_TRACE(n);
        src.SetCursor(0);
        MemoryStream part;
        // The limit caps the copy, and a limit above the 5000 available bytes copies only what the
        // source has.
        EXPECT_EQ(part.WriteStream(src, n), std::min(n, 5000u));
        part.SetCursor(0);
        EXPECT_EQ(ReadAll(part, 4096), std::vector<uint8_t>(data.begin(), data.begin() + std::min(n, 5000u)));
    }

    // A target that fills up stops the whole copy.
    src.SetCursor(0);
    std::vector<uint8_t> block(1500);
    FixedBufferStream small(block.data(), uint32_t(block.size()));
    EXPECT_EQ(small.WriteStream(src), 1500u);
    // The target holds 1500 bytes, but the source has already moved on by a full 2048-byte piece,
    // so the bytes read past 1500 are left behind.
    EXPECT_EQ(src.GetCursor(), 2048u);

    ScriptedStream unreadable("abc", 0);
    EXPECT_EQ(all.WriteStream(unreadable), 0u);
}

TEST(StreamBase, PrintfNeverTruncates)
{
    // The lengths lie around 1024 and 2048, so text just under, at and over those sizes is
    // checked; the two angle brackets add 2 to every count.
    for (size_t len : {0u, 1u, 1021u, 1022u, 1023u, 1024u, 1025u, 2047u, 2048u, 5000u}) {
        SCOPED_TRACE(len);
        MemoryStream s;
        std::string text(len, 'p');
        EXPECT_EQ(s.Printf("<%s>", text.c_str()), len + 2);
        s.SetCursor(0);
        EXPECT_EQ(s.ReadString(uint32_t(len + 2)), "<" + text + ">");
    }
    ScriptedStream readOnly("", STREAM_CAN_READ);
    // A stream that cannot write takes nothing, so Printf reports 0 bytes.
    EXPECT_EQ(readOnly.Printf("%d", 42), 0u);
}

TEST(FixedBufferStream, NeverWritesPastItsBlock)
{
    uint8_t block[8 + 4] = {};
    // The byte just past the 8-byte block is a sentinel that must keep its value when writes
    // overflow.
    block[8] = 0xEE;
    FixedBufferStream s(block, 8);
    EXPECT_EQ(s.QueryCapabilities(), 7u);
    EXPECT_EQ(s.WriteBytes("0123456", 6), 6u);
    // Only 2 bytes remain after the first 6, so the second write is cut to 2 and any later write
    // returns 0.
    EXPECT_EQ(s.WriteBytes("abcdef", 6), 2u);
    EXPECT_EQ(s.GetLength(), 8u);
    EXPECT_EQ(s.WriteBytes("z", 1), 0u);
    s.SetCursor(20);
    EXPECT_EQ(s.WriteBytes("z", 1), 0u);
    EXPECT_EQ(s.GetLength(), 8u);
    EXPECT_EQ(block[8], 0xEE);
    s.SetCursor(6);
    // Reading from 6 in the 8-byte block yields the last 2 bytes, "ab", even though 10 were asked
    // for.
    EXPECT_EQ(s.ReadString(10), "ab");

    // After Close the stream reports no capabilities and reads nothing.
    s.Close();
    EXPECT_EQ(s.QueryCapabilities(), 0u);
    EXPECT_EQ(s.ReadBytes(block, 1), 0u);
}

TEST(FixedBufferStream, ReadOnlyBlockTakesNoWrites)
{
    const char text[] = "constant";
    FixedBufferStream s;
    s.OpenReadOnly(text, 8);
    EXPECT_EQ(s.QueryCapabilities(), uint32_t(STREAM_CAN_READ | STREAM_CAN_SEEK));
    EXPECT_EQ(s.WriteBytes("x", 1), 0u);
    EXPECT_EQ(s.ReadString(8), "constant");
}

TEST(LineCountingStream, CountsLineFeedsBothWays)
{
    MemoryStream s;
    s.WriteBytes("a\nb\n\nc", 6);
    s.SetCursor(0);
    LineCountingStream lines(&s);
    EXPECT_EQ(lines.QueryCapabilities(), 5u);
    char buf[8];
    EXPECT_EQ(lines.ReadBytes(buf, 3), 3u);
    EXPECT_EQ(lines.line, 2u);
    EXPECT_EQ(lines.SetCursor(0), 0);
    EXPECT_EQ(lines.line, 1u);
    EXPECT_EQ(lines.GetCursor(), 0u);

    EXPECT_EQ(lines.SetCursor(5), 0);
    EXPECT_EQ(lines.line, 4u);
    EXPECT_EQ(lines.ReadBytes(buf, 8), 1u);  // cut to the target's length
    EXPECT_EQ(buf[0], 'c');
    EXPECT_EQ(lines.SetCursor(2), 0);
    EXPECT_EQ(lines.line, 2u);
    EXPECT_EQ(lines.column, 1u);
}

TEST(LineCountingStream, StopsAtTheEndOfAnUnknownLength)
{
    ScriptedStream s("x\ny", STREAM_CAN_READ | STREAM_CAN_SEEK);
    LineCountingStream lines(&s);
    char buf[10];
    EXPECT_EQ(lines.ReadBytes(buf, 10), 3u);
    EXPECT_EQ(lines.line, 2u);
    // Forward past the data counts nothing more and stops at the end.
    lines.SetCursor(0xFFFFFFF0u);
    EXPECT_EQ(lines.GetCursor(), 3u);
    lines.SetCursor(0);
    EXPECT_EQ(lines.line, 1u);
    EXPECT_EQ(lines.GetCursor(), 0u);

    // Without a wrapped stream there are no capabilities and reads return 0.
    LineCountingStream none(nullptr);
    EXPECT_EQ(none.QueryCapabilities(), 0u);
    EXPECT_EQ(none.ReadBytes(buf, 1), 0u);
}

}  // namespace
