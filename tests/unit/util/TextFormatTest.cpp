/*
 * Tests the text helpers: the case-insensitive name hash, formatting that appends to a string or
 * grows a buffer, and clipping of a character range.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "util/TextFormat.h"

namespace {

TEST(HashNameNoCase, SignedBytesAndAsciiLowering)
{
    struct Case {
        const char* text;
        uint32_t hash;
    };
    // Each byte is added as a signed char after the running hash is multiplied by 65599, and only
    // ASCII 'A' to 'Z' are lowered: "a\xFF" gives 97*65599 plus -1.
    const Case cases[] = {
        {"", 0},
        {"a", 97},
        {"A", 97},
        {"abc", 0x3025F862u},
        {"ABC", 0x3025F862u},
        {"\xE9", 0xFFFFFFE9u},   // a high byte adds its negative value
        {"\xC9", 0xFFFFFFC9u},   // and is never lowered
        {"a\xFF", 97u * 65599u - 1u},
        {"[", '['},              // just after 'Z'
        {"@", '@'},              // just before 'A'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HashNameNoCase(c.text), c.hash);
    }
    EXPECT_EQ(HashNameNoCase("Walk_Left_01"), HashNameNoCase("wALK_lEFT_01"));
    EXPECT_NE(HashNameNoCase("walk"), HashNameNoCase("walj"));
}

TEST(StringAppendFormat, AppendsWithoutTruncating)
{
    // The lengths straddle 1024 and 2048, so text at each boundary must still come back whole,
    // after what was already there.
    for (size_t len : {0u, 1021u, 1022u, 1023u, 1024u, 2047u, 2048u, 10000u}) {
        SCOPED_TRACE(len);
        std::string text = "head:";
        const std::string body(len, 'z');
        StringAppendFormat(text, "%s|%d", body.c_str(), 7);
        EXPECT_EQ(text, "head:" + body + "|7");
    }
}

TEST(FormatBuffer, GrowsAsTheFormattedLengthDemands)
{
    struct Case {
        size_t length;
        size_t capacity;
    };
    // Text of exactly 1023 characters is formatted again into 2048 bytes.
    const Case cases[] = {{1021, 1024}, {1022, 1024}, {1023, 2048}, {1024, 2048}, {2047, 2048}, {3000, 3001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string body(c.length, 'y');
        FormatBuffer buffer;
        // Format takes a va_list, so this variadic lambda builds one from its own arguments.
        auto format = [&](const char* f, ...) {
            va_list args;
            va_start(args, f);
            int r = buffer.Format(f, args);
            va_end(args);
            return r;
        };
        EXPECT_EQ(format("%s", body.c_str()), int(c.length));
        EXPECT_EQ(buffer.Capacity(), c.capacity);
        EXPECT_EQ(std::string(buffer.Data()), body);
    }
}

TEST(ClipString, TakesTheRangeAndNeverThrows)
{
    struct Case {
        size_t from, to;
        const char* result;
    };
    const Case cases[] = {
        {0, 5, "hello"}, {1, 3, "el"}, {2, 100, "llo"}, {5, 9, ""}, {9, 12, ""}, {3, 1, ""}, {0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        EXPECT_EQ(ClipString("hello", c.from, c.to), c.result);
    }
}

}  // namespace
