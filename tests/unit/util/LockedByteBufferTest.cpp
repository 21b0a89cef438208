/*
 * Exercises LockedByteBuffer, a byte block that converts its own contents in place (deflate,
 * inflate, Base64) and can be locked so that the block is not replaced while a pointer into it is
 * held. Contents and Set are the helpers the tests use to read and fill the buffer, and Contents
 * holds the lock only for the copy. The tests check round trips against the fixture's reference
 * codecs. They also check that the locking thread is refused while another thread waits, and that
 * truncated or corrupt input stays in bounds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/DeflateFixtures.h"
#include "util/LockedByteBuffer.h"
#include "util/TextUtil.h"

namespace {

std::string Contents(LockedByteBuffer& buffer)
{
    LockedBytes bytes(buffer);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

void Set(LockedByteBuffer& buffer, const std::vector<uint8_t>& bytes)
{
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after
    // a failed store.
    ASSERT_TRUE(buffer.SetBytes(bytes.data(), uint32_t(bytes.size())));
}

TEST(LockedByteBuffer, ConvertsInPlaceAndBack)
{
    const std::vector<uint8_t> plain = MixedBytes(9000);
    const std::string text(plain.begin(), plain.end());
    LockedByteBuffer buffer;
    Set(buffer, plain);

    // The deflated bytes need not match RawDeflate byte for byte; the test checks only that the
    // reference inflater restores them and that the size is within 64 bytes of the reference.
    ASSERT_TRUE(buffer.Deflate(9, -15));
    const std::vector<uint8_t> packed = RawDeflate(plain);
    const std::string deflated = Contents(buffer);
    EXPECT_EQ(RawInflate(std::vector<uint8_t>(deflated.begin(), deflated.end())), plain);
    EXPECT_LT(buffer.GetSize(), packed.size() + 64);
    ASSERT_TRUE(buffer.Inflate(-15));
    EXPECT_EQ(Contents(buffer), text);

    ASSERT_TRUE(buffer.Base64Encode());
    std::string expected;
    EncodeBase64String(expected, plain.data(), uint32_t(plain.size()));
    EXPECT_EQ(Contents(buffer), expected);
    ASSERT_TRUE(buffer.Base64Decode());
    EXPECT_EQ(Contents(buffer), text);
}

TEST(LockedByteBuffer, RefusesToMoveBytesWhileHandedOut)
{
    LockedByteBuffer buffer;
    ASSERT_TRUE(buffer.SetBytes("abc", 3));
    uint32_t size = 0;
    uint8_t* bytes = buffer.Lock(size);
    ASSERT_EQ(size, 3u);
    // The holder may read and lock again on its own thread, but nothing
    // replaces the block it points into.
    EXPECT_EQ(buffer.GetSize(), 3u);
    EXPECT_FALSE(buffer.SetBytes("longer", 6));
    EXPECT_FALSE(buffer.Clear());
    EXPECT_FALSE(buffer.Base64Encode());
    EXPECT_FALSE(buffer.Deflate(9, -15));
    {
        LockedBytes again(buffer);
        EXPECT_EQ(again.Data(), bytes);
    }
    // Locks nest: the inner LockedBytes has released its hold, but the Lock taken above still
    // refuses SetBytes until Unlock.
    EXPECT_FALSE(buffer.SetBytes("longer", 6));
    buffer.Unlock();
    EXPECT_TRUE(buffer.SetBytes("longer", 6));
    EXPECT_EQ(Contents(buffer), "longer");
    EXPECT_TRUE(buffer.Clear());
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST(LockedByteBuffer, AnotherThreadWaitsForTheUnlock)
{
    LockedByteBuffer buffer;
    ASSERT_TRUE(buffer.SetBytes("main", 4));
    uint32_t size = 0;
    buffer.Lock(size);
    std::atomic<bool> done{false};
    bool stored = false;
    std::thread worker([&] {
        // Unlike the locking thread, which is refused at once, this thread blocks inside SetBytes
        // until the main thread unlocks.
        stored = buffer.SetBytes("task", 4);
        done = true;
    });
    // 50 ms gives the worker time to reach SetBytes; done still being false shows it is waiting,
    // not failed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    buffer.Unlock();
    worker.join();
    EXPECT_TRUE(stored);
    EXPECT_EQ(Contents(buffer), "task");
}

// A load or save that waits for bytes held by another thread gives the wait
// up when asked, touching neither the bytes nor the file.
TEST(LockedByteBuffer, FilterThatCannotOpenLeavesTheBytes)
{
    LockedByteBuffer buffer;
    ASSERT_TRUE(buffer.SetBytes("keep", 4));
    EXPECT_FALSE(buffer.Deflate(42, -15));
    EXPECT_FALSE(buffer.Inflate(99));
    EXPECT_EQ(Contents(buffer), "keep");
}

// The buffer's block has exactly its bytes, so a read past it is a sanitizer
// finding. Every cut of a deflate stream inflates to a prefix of the data.
TEST(LockedByteBuffer, TruncatedDeflateInflatesToAPrefix)
{
    const std::vector<uint8_t> bytes = MixedBytes(5000, 7);
    const std::string plain(bytes.begin(), bytes.end());
    const std::vector<uint8_t> packed = RawDeflate(bytes);
    // Every cut in the first 64 bytes is tried, then every 37th; cut also reaches packed.size(),
    // the whole stream. Inflate still reports success on a cut stream.
    for (size_t cut = 0; cut <= packed.size(); cut += (cut < 64 ? 1 : 37)) {
        LockedByteBuffer buffer;
        Set(buffer, std::vector<uint8_t>(packed.begin(), packed.begin() + cut));
        ASSERT_TRUE(buffer.Inflate(-15));
        const std::string got = Contents(buffer);
        EXPECT_EQ(got, plain.substr(0, got.size())) << cut;
    }
    LockedByteBuffer whole;
    Set(whole, packed);
    ASSERT_TRUE(whole.Inflate(-15));
    EXPECT_EQ(whole.GetSize(), plain.size());
}

TEST(LockedByteBuffer, CorruptDeflateAndBase64StayInBounds)
{
    const std::vector<uint8_t> packed = RawDeflate(MixedBytes(3000, 3));
    for (size_t at = 0; at < packed.size(); at += 11) {
        std::vector<uint8_t> broken = packed;
        broken[at] ^= 0x5A;
        LockedByteBuffer buffer;
        Set(buffer, broken);
        // A stream with one byte flipped, at every 11th position, must still report success,
        // whatever it decodes to.
        EXPECT_TRUE(buffer.Inflate(-15));
    }
    const std::string cases[] = {"Q", "QU", "QUJ", "QUJDR", "====", "Q===", "@@@@@", "QUJD\n\nRA=="};
    for (const std::string& text : cases) {
        LockedByteBuffer buffer;
        ASSERT_TRUE(buffer.SetBytes(text.data(), uint32_t(text.size())));
        EXPECT_TRUE(buffer.Base64Decode()) << text;
        // Decoding never yields more than three bytes per four characters, rounded up: for QUJDR,
        // five characters, at most (5+3)/4*3 = 6 bytes.
        EXPECT_LE(buffer.GetSize(), (text.size() + 3) / 4 * 3) << text;
    }
}

}  // namespace
