/*
 * Tests the Base64 helpers, the deflate wrappers over arrays and streams, the zlib error texts and
 * the C header writer. Round trips are checked against zlib through the RawDeflate and RawInflate
 * fixtures, and failing input must leave the target array as it was. Contents and ToVector turn a
 * MemoryStream or a DynArray into standard containers for comparison.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/DeflateFixtures.h"
#include "util/Compression.h"
#include "util/FixedBufferStream.h"
#include "util/MemoryStream.h"
#include "util/TextUtil.h"

namespace {

std::string Contents(MemoryStream& s)
{
    s.SetCursor(0);
    std::string text(s.GetLength(), '\0');
    // The string is cut to the bytes actually read in case fewer than the length come back.
    text.resize(s.ReadBytes(text.data(), uint32_t(text.size())));
    return text;
}

std::vector<uint8_t> ToVector(const DynArray<uint8_t>& a)
{
    return std::vector<uint8_t>(a.begin(), a.end());
}

TEST(Base64String, EncodesWithPaddingAndDecodes)
{
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"", ""},
        {"\x01", "AQ=="},
        {"\x01\x02", "AQI="},
        {"\x01\x02\x03", "AQID"},
        {std::string("\xFB\xFF\x00\x10", 4), "+/8AEA=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from "stale" checks that encoding replaces the string instead of appending to
        // it.
        std::string out = "stale";
        EncodeBase64String(out, c.bytes.data(), uint32_t(c.bytes.size()));
        EXPECT_EQ(out, c.text);
        // The four extra '#' bytes must survive, proving decoding writes no more bytes than the
        // text holds.
        std::string back(c.bytes.size() + 4, '#');
        DecodeBase64String(c.text, back.data(), uint32_t(back.size()));
        EXPECT_EQ(back.substr(0, c.bytes.size()), c.bytes);
        EXPECT_EQ(back.substr(c.bytes.size()), "####");  // nothing past the decoded bytes
    }
    // A buffer smaller than the text's bytes takes only its size.
    char small[2] = {};
    char guard = '#';
    // The text is longer than the two-byte buffer, so only the first two bytes are kept.
    DecodeBase64String("AQIDBA==", small, 2);
    EXPECT_EQ(small[0], 1);
    EXPECT_EQ(small[1], 2);
    EXPECT_EQ(guard, '#');

    const auto big = MixedBytes(5001);
    std::string text;
    EncodeBase64String(text, big.data(), uint32_t(big.size()));
    // 5001 bytes make 1667 groups of three, rounding up, and each group gives 4 characters: 6668.
    EXPECT_EQ(text.size(), 6668u);
    std::vector<uint8_t> back(big.size());
    DecodeBase64String(text, back.data(), uint32_t(back.size()));
    EXPECT_EQ(back, big);
}

TEST(CompressionArrays, EmptyBlockRoundTrips)
{
    DynArray<uint8_t> packed;
    ASSERT_EQ(DeflateToArray(nullptr, 0, packed), 0);
    EXPECT_EQ(ToVector(packed), (std::vector<uint8_t>{0x03, 0x00}));
    DynArray<uint8_t> plain;
    // The array starts with 3 elements so the test sees inflating empty data leave it with a count
    // of 0.
    plain.Init(3);
    ASSERT_EQ(InflateToArray(packed.Data(), packed.Count(), plain), 0);
    EXPECT_EQ(plain.Count(), 0u);
}

TEST(CompressionArrays, RoundTripsAndMatchesZlib)
{
    // Sizes straddle 16384, and each result must both inflate with zlib and round-trip through
    // InflateToArray.
    for (size_t n : {1u, 16383u, 16384u, 16385u, 100000u}) {
        SCOPED_TRACE(n);
        const auto data = MixedBytes(n, uint32_t(n));
        DynArray<uint8_t> packed;
        ASSERT_EQ(DeflateToArray(data.data(), uint32_t(data.size()), packed), 0);
        EXPECT_EQ(RawInflate(ToVector(packed)), data);
        DynArray<uint8_t> plain;
        ASSERT_EQ(InflateToArray(packed.Data(), packed.Count(), plain), 0);
        EXPECT_EQ(ToVector(plain), data);
    }
}

TEST(CompressionArrays, BadInputLeavesTheArrayAsItWas)
{
    const auto data = MixedBytes(40000);
    const auto packed = RawDeflate(data);
    struct Case {
        const char* name;
        std::vector<uint8_t> input;
    };
    const Case cases[] = {
        {"cut in the middle", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2)},
        {"last byte missing", std::vector<uint8_t>(packed.begin(), packed.end() - 1)},
        {"nothing", {}},
        {"garbage", std::vector<uint8_t>(64, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The input is copied to a heap block of its own size plus one before inflating.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.input.size() + 1]);
        std::copy(c.input.begin(), c.input.end(), exact.get());
        DynArray<uint8_t> array;
        array.Init(2);
        array[0] = 0xAA;
        array[1] = 0xBB;
        // Every broken input, empty included, must report Z_DATA_ERROR and keep the two marker
        // bytes.
        EXPECT_EQ(InflateToArray(exact.get(), uint32_t(c.input.size()), array), Z_DATA_ERROR);
        EXPECT_EQ(ToVector(array), (std::vector<uint8_t>{0xAA, 0xBB}));
    }
}

TEST(CompressionStreams, ShortWriteIsMinusOne)
{
    const auto data = MixedBytes(50000);
    uint8_t small[10];
    {
        FixedBufferStream in;
        in.OpenReadOnly(data.data(), uint32_t(data.size()));
        FixedBufferStream out(small, sizeof small);
        // A 10-byte target cannot take the output of 50000 bytes, so both directions report -1.
        EXPECT_EQ(DeflateBetweenStreams(in, out), -1);
    }
    {
        const auto packed = RawDeflate(data);
        FixedBufferStream in;
        in.OpenReadOnly(packed.data(), uint32_t(packed.size()));
        FixedBufferStream out(small, sizeof small);
        EXPECT_EQ(InflateBetweenStreams(in, out), -1);
    }
}

TEST(ZpipeErrorText, NamesEachCode)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {Z_VERSION_ERROR, "zpipe: zlib version mismatch!"},
        {Z_MEM_ERROR, "zpipe: out of memory"},
        {Z_DATA_ERROR, "zpipe: invalid or incomplete deflate data"},
        {Z_STREAM_ERROR, "zpipe: invalid compression level"},
        {Z_ERRNO, "zpipe: ok"},
        {Z_BUF_ERROR, "zpipe: ok"},
        {Z_OK, "zpipe: ok"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ZpipeErrorText(c.code), c.text);
}

TEST(WriteCHeader, LaysOutColumns)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t columns;
        const char* body;
    };
    const Case cases[] = {
        {{1, 2, 3}, 2, "\t0x01, 0x02,\n\t0x03,};\n"},
        {{1, 2, 3, 4}, 2, "\t0x01, 0x02,\n\t0x03, 0x04,\n};\n"},
        {{0xAB, 0xCD}, 1, "\t0xAB,\n\t0xCD,};\n"},
        {{0xFF}, 12, "\t0xFF,};\n"},
        {{}, 12, "\t\n};\n"},
        {{}, 3, "\t};\n"},  // 4294967295 is a multiple of 3
        {{7, 8}, 0, "\t0x07,\n\t0x08,};\n"},  // 0 columns count as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        MemoryStream s;
        WriteCHeader(s, "x", c.bytes.data(), uint32_t(c.bytes.size()), c.columns);
        char size[16];
        // The size line prints the byte count as eight upper-case hex digits.
        std::snprintf(size, sizeof size, "0x%08X", unsigned(c.bytes.size()));
        EXPECT_EQ(Contents(s), std::string("#ifndef _x_H\n#define _x_H\n\n#define x_SIZE ") + size +
                                   "\n\nunsigned char x [] = {\n" + c.body + "\n#endif\n");
    }
}

}  // namespace
