/*
 * Exercises stream filters opened on a target stream: Base64 encoding and decoding, raw deflate
 * and inflate, and an MD5 digest that passes writes through. Each test opens a filter on a
 * MemoryStream or on a FixedBufferStream over a caller's block. It then checks counts, cursor,
 * length and capability bits, and what reaches the target before and after Close or destruction.
 * Cut or damaged inputs sit in heap blocks of exactly their size, so a sanitizer build reports any
 * read past them.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "support/DeflateFixtures.h"
#include "util/Base64DecodeStream.h"
#include "util/Base64EncodeStream.h"
#include "util/DeflateStream.h"
#include "util/FixedBufferStream.h"
#include "util/InflateStream.h"
#include "util/Md5DigestStream.h"
#include "util/MemoryStream.h"

namespace {

// Reads the whole stream from 0 and then restores the cursor, so a filter still writing to it
// carries on where it was.
std::string Contents(MemoryStream& s)
{
    const uint32_t keep = s.GetCursor();
    s.SetCursor(0);
    std::string text(s.GetLength(), '\0');
    text.resize(s.ReadBytes(text.data(), uint32_t(text.size())));
    s.SetCursor(keep);
    return text;
}

// Rewinds after writing so that a filter opened next reads from the start.
void Fill(MemoryStream& s, const std::vector<uint8_t>& bytes)
{
    s.WriteBytes(bytes.data(), uint32_t(bytes.size()));
    s.SetCursor(0);
}

// Shrinks to the count actually read, so a short read shows up as a shorter vector.
std::vector<uint8_t> ReadN(StreamBase& s, uint32_t n)
{
    std::vector<uint8_t> out(n);
    out.resize(s.ReadBytes(out.data(), n));
    return out;
}

std::string Hex(const uint8_t* bytes, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        out += b;
    }
    return out;
}

// ---- Base64 ----

TEST(Base64EncodeStream, PendsPartialGroupsUntilClose)
{
    struct Case {
        std::string input, beforeClose, afterClose;
    };
    // Only whole groups of three bytes are written at once. "Man" appears before Close, while "M"
    // and "Ma" are held and gain their padding at Close. Four bytes write one group and hold the
    // last byte.
    const Case cases[] = {
        {"M", "", "TQ=="},
        {"Ma", "", "TWE="},
        {"Man", "TWFu", "TWFu"},
        {"hello world!", "aGVsbG8gd29ybGQh", "aGVsbG8gd29ybGQh"},
        {std::string("\xff\xfe\x00\x01", 4), "//4A", "//4AAQ=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        MemoryStream out;
        Base64EncodeStream enc;
        ASSERT_TRUE(enc.Open(&out));
        EXPECT_EQ(enc.QueryCapabilities(), uint32_t(STREAM_CAN_WRITE));
        EXPECT_EQ(enc.WriteBytes(c.input.data(), uint32_t(c.input.size())), c.input.size());
        // The cursor counts input bytes taken, not characters written.
        EXPECT_EQ(enc.GetCursor(), c.input.size());
        EXPECT_EQ(Contents(out), c.beforeClose);
        enc.Close();
        EXPECT_EQ(Contents(out), c.afterClose);
        EXPECT_EQ(enc.QueryCapabilities(), 0u);
    }
}

// After a full group, the held pair 4, 5 must encode alone as "BAU=", with nothing carried over
// from the 0xFF before it.
TEST(Base64EncodeStream, TailIgnoresBytesOfTheEarlierGroup)
{
    MemoryStream out;
    {
        Base64EncodeStream enc;
        enc.Open(&out);
        const uint8_t full[] = {1, 2, 0xFF};
        const uint8_t tail[] = {4, 5};
        enc.WriteBytes(full, 3);
        enc.WriteBytes(tail, 2);
    }  // destruction closes and flushes the tail
    EXPECT_EQ(Contents(out), "AQL/BAU=");
}

// The six-byte block takes the first four characters. The second group needs four more, but only
// two remain, so it is refused whole and the write reports 3 input bytes.
TEST(Base64EncodeStream, FullTargetStopsBeforeTheRefusedGroup)
{
    char block[6];
    FixedBufferStream out(block, sizeof block);
    Base64EncodeStream enc;
    enc.Open(&out);
    EXPECT_EQ(enc.WriteBytes("abcdefghi", 9), 3u);
    EXPECT_EQ(enc.GetCursor(), 3u);
    EXPECT_EQ(std::string(block, 4), "YWJj");
}

TEST(Base64DecodeStream, PaddedGroupYieldsItsBytesAndNoMore)
{
    const std::string text = "QUJDREU=";  // "ABCDE"
    FixedBufferStream src;
    src.OpenReadOnly(text.data(), uint32_t(text.size()));
    Base64DecodeStream dec;
    ASSERT_TRUE(dec.Open(&src));
    EXPECT_EQ(dec.QueryCapabilities(), 5u);
    char buf[16];
    EXPECT_EQ(dec.ReadBytes(buf, 4), 4u);
    EXPECT_EQ(dec.ReadBytes(buf + 4, 1), 1u);
    for (uint32_t n : {1u, 5u, 100u})
        EXPECT_EQ(dec.ReadBytes(buf, n), 0u);
    EXPECT_EQ(std::string(buf + 4, 1), "E");
    // After the padded group is used up, the length stays 0 and IsAtEnd stays false. A read
    // returning 0 is the only end signal here.
    EXPECT_EQ(dec.GetLength(), 0u);
    EXPECT_FALSE(dec.IsAtEnd());

    dec.SetCursor(0);
    EXPECT_EQ(dec.ReadBytes(buf, 16), 5u);
    EXPECT_EQ(std::string(buf, 5), "ABCDE");
}

// Every four characters decode to three bytes. Cursor 4 is therefore group 1 at offset 1, bytes 4
// and 5, read from characters 4 to 7 past the prefix, because the place the target stood at Open
// is the base. Cursor 6 is the padded last group, so only 6 and 7 come back.
TEST(Base64DecodeStream, SeekMovesTheTargetToTheGroup)
{
    const std::string text = "AAECAwQFBgc=";  // bytes 0..7
    MemoryStream src;
    src.WriteBytes("##", 2);  // the encoded text begins after a prefix
    src.WriteBytes(text.data(), uint32_t(text.size()));
    src.SetCursor(2);
    Base64DecodeStream dec;
    dec.Open(&src);
    EXPECT_EQ(ReadN(dec, 2), (std::vector<uint8_t>{0, 1}));
    dec.SetCursor(4);
    EXPECT_EQ(ReadN(dec, 2), (std::vector<uint8_t>{4, 5}));
    dec.SetCursor(1);
    EXPECT_EQ(ReadN(dec, 3), (std::vector<uint8_t>{1, 2, 3}));
    // A group past the text reads as nothing, never as some other group.
    dec.SetCursor(30);
    EXPECT_EQ(ReadN(dec, 2), std::vector<uint8_t>{});
    dec.SetCursor(6);
    EXPECT_EQ(ReadN(dec, 5), (std::vector<uint8_t>{6, 7}));
}

TEST(Base64DecodeStream, TruncatedOrForeignTextEndsShort)
{
    struct Case {
        std::string text;
        std::string decoded;
    };
    const Case cases[] = {
        {"QUJDRA", "ABCD"},       // cut inside a group: the missing characters act as padding
        {"QUJDR", "ABC\x44"},     // one character of the group: its byte from 6 bits + 0
        {"", ""},
        {"=AAA", ""},
        {"QU I", "A@\x08"},  // a space is not skipped: it counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A heap block of exactly the text's size: a read past it is a sanitizer finding.
        std::unique_ptr<char[]> exact(new char[c.text.size() + (c.text.empty() ? 1 : 0)]);
        std::copy(c.text.begin(), c.text.end(), exact.get());
        FixedBufferStream src;
        // The extra byte given to the empty case lies outside the declared length of 0.
        src.OpenReadOnly(exact.get(), uint32_t(c.text.size()));
        Base64DecodeStream dec;
        dec.Open(&src);
        char buf[32];
        const uint32_t got = dec.ReadBytes(buf, sizeof buf);
        EXPECT_EQ(std::string(buf, got), c.decoded);
    }
}

// ---- Inflate ----

struct InflateFixture : testing::Test {
    // 10000 mixed bytes are raw-deflated into packed, and the inflater is opened on it.
    void SetUp() override
    {
        plain = MixedBytes(10000);
        Fill(packed, RawDeflate(plain));
        ASSERT_TRUE(inf.Open(&packed));
    }
    // Clamps the start and count to the plain size, so a read past the end expects a short or
    // empty result.
    std::vector<uint8_t> Expect(uint32_t from, uint32_t n) const
    {
        from = std::min<uint32_t>(from, uint32_t(plain.size()));
        n = std::min<uint32_t>(n, uint32_t(plain.size()) - from);
        return std::vector<uint8_t>(plain.begin() + from, plain.begin() + from + n);
    }
    std::vector<uint8_t> plain;
    MemoryStream packed;
    InflateStream inf;
};

// Seek returns 0 on success. From the end, uint32_t(-50) wraps to an offset 50 before it, so
// reading 100 from 9950 yields only 50.
TEST_F(InflateFixture, ReadsToTheEndAndAgainAfterSeekingBack)
{
    EXPECT_EQ(inf.QueryCapabilities(), 5u);
    EXPECT_EQ(ReadN(inf, 20000), plain);
    EXPECT_TRUE(inf.IsAtEnd());
    EXPECT_EQ(inf.GetLength(), 10000u);
    EXPECT_EQ(inf.Seek(100, STREAM_SEEK_SET), 0);
    EXPECT_EQ(ReadN(inf, 5000), Expect(100, 5000));
    EXPECT_EQ(inf.Seek(uint32_t(-50), STREAM_SEEK_END), 0);
    EXPECT_EQ(ReadN(inf, 100), Expect(9950, 100));
}

// Offsets such as 2048, 4095 and 6143 sit on or beside multiples of 2048. The zero-length read and
// the start at 12000 check the empty edges.
TEST_F(InflateFixture, BlockCacheGivesTheSameBytesWhateverTheOrder)
{
    struct Step {
        uint32_t at, n;
    };
    // Through blocks 0 to 3, back into block 1, on into block 3; boundaries;
    // far jumps forward and back; past the end.
    const Step steps[] = {
        {0, 8000},   {2100, 100}, {2040, 4200}, {7000, 500}, {4095, 2},  {0, 1},
        {9000, 100}, {2048, 1},   {6143, 3000}, {1, 2047},   {9999, 50}, {12000, 10},
        {4096, 0},   {5000, 10},  {3000, 10},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.at << "+" << s.n);
        inf.SetCursor(s.at);
        EXPECT_EQ(ReadN(inf, s.n), Expect(s.at, s.n));
    }
}

// Open records the target's cursor, 6, as the base, and a restart seeks back there.
TEST(InflateStream, BaseIsWhereTheTargetStood)
{
    const auto plain = MixedBytes(6000, 7);
    const auto packed = RawDeflate(plain);
    MemoryStream src;
    src.WriteBytes("prefix", 6);
    src.WriteBytes(packed.data(), uint32_t(packed.size()));
    src.SetCursor(6);
    InflateStream inf;
    ASSERT_TRUE(inf.Open(&src));
    EXPECT_EQ(ReadN(inf, 5000), std::vector<uint8_t>(plain.begin(), plain.begin() + 5000));
    inf.SetCursor(10);  // a restart goes back to the base, not to 0
    EXPECT_EQ(ReadN(inf, 10), std::vector<uint8_t>(plain.begin() + 10, plain.begin() + 20));
}

TEST(InflateStream, EmptyDeflateStreamIsAtItsEnd)
{
    const std::vector<uint8_t> empty = RawDeflate({});
    MemoryStream src;
    Fill(src, empty);
    InflateStream inf;
    ASSERT_TRUE(inf.Open(&src));
    char b[8];
    EXPECT_EQ(inf.ReadBytes(b, sizeof b), 0u);
    EXPECT_EQ(inf.ReadBytes(b, sizeof b), 0u);
    EXPECT_EQ(inf.GetLength(), 0u);
    EXPECT_TRUE(inf.IsAtEnd());
}

TEST(InflateStream, TruncatedOrCorruptInputEndsShort)
{
    const auto plain = MixedBytes(9000, 3);
    const auto packed = RawDeflate(plain);
    std::vector<uint8_t> corrupt = packed;
    // Every seventh byte from one third onward is flipped by XOR with 0x5A.
    for (size_t i = corrupt.size() / 3; i < corrupt.size(); i += 7)
        corrupt[i] ^= 0x5A;
    struct Case {
        const char* name;
        std::vector<uint8_t> input;
    };
    const Case cases[] = {
        {"half", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2)},
        {"one byte", std::vector<uint8_t>(packed.begin(), packed.begin() + 1)},
        {"nothing", {}},
        {"corrupt", corrupt},
        {"garbage", std::vector<uint8_t>(300, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The compressed bytes sit in a heap block of exactly their size, so a
        // read past them is a sanitizer finding.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.input.size() + (c.input.empty() ? 1 : 0)]);
        std::copy(c.input.begin(), c.input.end(), exact.get());
        FixedBufferStream src;
        src.OpenReadOnly(exact.get(), uint32_t(c.input.size()));
        InflateStream inf;
        ASSERT_TRUE(inf.Open(&src));
        const auto got = ReadN(inf, 20000);
        EXPECT_LT(got.size(), plain.size());
        EXPECT_TRUE(inf.IsAtEnd());
        // Once the input runs out, the length is what was produced, not the plain size.
        EXPECT_EQ(inf.GetLength(), got.size());
        // Whatever came before the damage is the real data.
        const size_t good = std::min<size_t>(got.size(), c.input == corrupt ? 100 : got.size());
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + good, plain.begin()));
        inf.SetCursor(0);  // and the restart reads the same again
        EXPECT_EQ(ReadN(inf, 20000), got);
    }
}

// Once zlib has taken in the last input byte it may still hold output (long
// matches, bits already taken in) for the next block: it is read too. These
// 37 bytes end with more than 500 bytes held past the eighth block.
TEST(InflateStream, OutputHeldByZlibAfterTheInputEndsIsRead)
{
    const std::vector<uint8_t> packed = {
        0xED, 0xC1, 0x31, 0x01, 0x00, 0x00, 0x00, 0xC2, 0xA0, 0xAC, 0xEB, 0x5F, 0xC2, 0x1A, 0x1E, 0x40, 0x01, 0x00, 0x00,
        0xFF, 0x29, 0x5F, 0x20, 0x00, 0x00, 0x5C, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60};
    // The reference inflater gives the expected bytes, and asserting their count fixes how much
    // output the input holds.
    const std::vector<uint8_t> plain = RawInflate(packed);
    ASSERT_EQ(plain.size(), 16949u);
    MemoryStream src;
    Fill(src, packed);
    InflateStream inf;
    ASSERT_TRUE(inf.Open(&src));
    const std::vector<uint8_t> got = ReadN(inf, 100000);
    EXPECT_EQ(got.size(), plain.size());
    EXPECT_TRUE(got == plain);
    EXPECT_TRUE(inf.IsAtEnd());
}

// Open must refuse a window size of 99 and a null target, and a refused stream has no
// capabilities.
TEST(InflateStream, RefusesInvalidWindowBits)
{
    MemoryStream src;
    InflateStream inf;
    inf.windowBits = 99;
    EXPECT_FALSE(inf.Open(&src));
    EXPECT_EQ(inf.QueryCapabilities(), 0u);
    EXPECT_FALSE(InflateStream().Open(nullptr));
}

// ---- Deflate ----

TEST(DeflateStream, ClosedWithoutWritesLeavesAnEmptyDeflateStream)
{
    MemoryStream out;
    DeflateStream def;
    ASSERT_TRUE(def.Open(&out));
    EXPECT_EQ(def.QueryCapabilities(), uint32_t(STREAM_CAN_WRITE));
    def.Close();
    EXPECT_EQ(Contents(out), std::string("\x03\x00", 2));
    EXPECT_EQ(def.QueryCapabilities(), 0u);
}

// Writes come in 3001-byte pieces, 24 in all with a last piece of 977, so the pieces end at uneven
// offsets. Unlike the Base64 encoder, the cursor stays 0 while writing. The result is checked both
// by the reference inflater and by InflateStream.
TEST(DeflateStream, RoundTripsThroughInflate)
{
    const auto plain = MixedBytes(70000, 11);
    MemoryStream packed;
    {
        DeflateStream def;
        ASSERT_TRUE(def.Open(&packed));
        for (size_t off = 0; off < plain.size(); off += 3001) {
            const uint32_t n = uint32_t(std::min<size_t>(3001, plain.size() - off));
            EXPECT_EQ(def.WriteBytes(plain.data() + off, n), n);
        }
        EXPECT_EQ(def.GetCursor(), 0u);
    }  // destruction finishes the stream
    const std::string bytes = Contents(packed);
    EXPECT_LT(bytes.size(), plain.size());
    EXPECT_EQ(RawInflate(std::vector<uint8_t>(bytes.begin(), bytes.end())), plain);

    packed.SetCursor(0);
    InflateStream inf;
    ASSERT_TRUE(inf.Open(&packed));
    EXPECT_EQ(ReadN(inf, 80000), plain);
}

// A level of 42 or window bits of -3 make Open fail. A failed filter accepts no writes, and the
// target stays empty.
TEST(DeflateStream, RefusesInvalidParameters)
{
    MemoryStream out;
    DeflateStream badLevel;
    badLevel.level = 42;
    EXPECT_FALSE(badLevel.Open(&out));
    DeflateStream badWindow;
    badWindow.windowBits = -3;
    EXPECT_FALSE(badWindow.Open(&out));
    EXPECT_EQ(badWindow.QueryCapabilities(), 0u);
    EXPECT_EQ(badWindow.WriteBytes("x", 1), 0u);
    EXPECT_EQ(out.GetLength(), 0u);
}

// ---- MD5 ----

TEST(Md5DigestStream, Rfc1321Vectors)
{
    struct Case {
        std::string input, digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Each vector is hashed twice by the same object. The first time it is opened on a target that
    // already holds the input. The second time it is opened on an empty target and the input is
    // written through. Reopening must therefore start a fresh digest, and the written bytes must
    // reach the target.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Hashing what the target already holds...
        MemoryStream held;
        held.WriteBytes(c.input.data(), uint32_t(c.input.size()));
        Md5DigestStream md5;
        ASSERT_TRUE(md5.Open(&held));
        md5.Close();
        EXPECT_EQ(Hex(md5.Digest().data(), 16), c.digest);

        // ...equals hashing what is written through it, which reaches the target.
        MemoryStream empty;
        ASSERT_TRUE(md5.Open(&empty));
        EXPECT_EQ(md5.WriteBytes(c.input.data(), uint32_t(c.input.size())), c.input.size());
        md5.Close();
        EXPECT_EQ(Hex(md5.Digest().data(), 16), c.digest);
        EXPECT_EQ(Contents(empty), c.input);
    }
}

TEST(Md5DigestStream, HashesHeldBytesAcrossReadBlocksThenAppends)
{
    // Lengths at and beside 1000 and 2000, plus 4321, vary where the held data ends relative to
    // the reads that Open makes.
    for (size_t n : {999u, 1000u, 2000u, 4321u}) {
        SCOPED_TRACE(n);
        const auto head = MixedBytes(n, 5);
        MemoryStream held;
        held.WriteBytes(head.data(), uint32_t(head.size()));
        held.SetCursor(3);  // opening hashes from 0 whatever the cursor
        Md5DigestStream md5;
        ASSERT_TRUE(md5.Open(&held));
        // Open leaves the target's cursor at its end, so the tail is appended after the held
        // bytes.
        EXPECT_EQ(held.GetCursor(), n);
        md5.WriteBytes("tail", 4);
        md5.Close();

        std::vector<uint8_t> all = head;
        all.insert(all.end(), {'t', 'a', 'i', 'l'});
        uint8_t expect[16];
        unsigned int size = 0;
        // OpenSSL's one-shot digest gives the reference.
        EVP_Digest(all.data(), all.size(), expect, &size, EVP_md5(), nullptr);
        EXPECT_EQ(Hex(md5.Digest().data(), 16), Hex(expect, 16));
        EXPECT_EQ(held.GetLength(), n + 4);
    }
}

// A Base64 encoder is write-only, so Open returns false. The digest stream still keeps write
// capability, passes "abc" through to the encoder and hashes it. After Close it has no target, and
// writes return 0.
TEST(Md5DigestStream, UnreadableTargetRefusedButStillHashed)
{
    MemoryStream text;
    Base64EncodeStream writeOnly;
    writeOnly.Open(&text);
    Md5DigestStream md5;
    EXPECT_FALSE(md5.Open(&writeOnly));
    EXPECT_EQ(md5.QueryCapabilities(), uint32_t(STREAM_CAN_WRITE));
    EXPECT_EQ(md5.WriteBytes("abc", 3), 3u);
    md5.Close();
    writeOnly.Close();
    EXPECT_EQ(Hex(md5.Digest().data(), 16), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Contents(text), "YWJj");
    EXPECT_EQ(md5.WriteBytes("abc", 3), 0u);  // closed: no target
}

}  // namespace
