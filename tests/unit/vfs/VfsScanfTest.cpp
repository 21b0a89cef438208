#include <gtest/gtest.h>

#include <string>

#include "support/VfsFixture.h"
#include "vfs/VfsScanf.h"

namespace {

// Every case runs on a real file and on an archive entry: only the byte
// reads, the end test and the seeks differ between them.
class VfsScanfTest : public VfsTest, public ::testing::WithParamInterface<bool> {
protected:
    VfsFile* OpenText(const std::string& text)
    {
        const std::string name = "t" + std::to_string(serial_++);
        if (!GetParam()) {
            temp.WriteFile(name, text);
            return Keep(VfsOpen((temp / name).c_str(), "r"));
        }
        MountZip(ZipBuilder().Stored("f", text).Build(), name + ".zip", temp / name);
        return Keep(VfsOpen((temp / (name + "/f")).c_str(), "r"));
    }

    void TearDown() override
    {
        for (VfsFile* f : open_)
            VfsClose(f);
        VfsTest::TearDown();
    }

private:
    VfsFile* Keep(VfsFile* f)
    {
        EXPECT_NE(f, nullptr);
        open_.push_back(f);
        return f;
    }

    int serial_ = 0;
    std::vector<VfsFile*> open_;
};

TEST_P(VfsScanfTest, EachConversionScansItsOwnToken)
{
    int a = 0;
    int b = 0;
    VfsFile* f = OpenText("12 34");
    EXPECT_EQ(VfsScanf(f, "%d %d", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);

    f = OpenText("-12x");
    EXPECT_EQ(VfsScanf(f, "%d", &a), 1);
    EXPECT_EQ(a, -12);
    EXPECT_EQ(VfsGetc(f), 'x');

    unsigned u = 0;
    f = OpenText("017 42");
    EXPECT_EQ(VfsScanf(f, "%o %u", &a, &u), 2);
    EXPECT_EQ(a, 15);
    EXPECT_EQ(u, 42u);

    f = OpenText("12345");
    EXPECT_EQ(VfsScanf(f, "%3d", &a), 1);  // the width applies inside the token
    EXPECT_EQ(a, 123);
    EXPECT_EQ(VfsGetc(f), -1);
}

TEST_P(VfsScanfTest, FloatsLeaveWhatFollowsTheNumber)
{
    float x = 0;
    VfsFile* f = OpenText("1.e5");
    EXPECT_EQ(VfsScanf(f, "%f", &x), 1);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(VfsGetc(f), '.');

    f = OpenText("2e+x");
    EXPECT_EQ(VfsScanf(f, "%f", &x), 1);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(VfsGetc(f), 'e');

    f = OpenText("-2.5e-1;");
    EXPECT_EQ(VfsScanf(f, "%e", &x), 1);
    EXPECT_EQ(x, -0.25f);
    EXPECT_EQ(VfsGetc(f), ';');

    f = OpenText("2.5E3;");  // numbers as other programs write them
    EXPECT_EQ(VfsScanf(f, "%f", &x), 1);
    EXPECT_EQ(x, 2500.0f);
    EXPECT_EQ(VfsGetc(f), ';');

    f = OpenText("7.5e");  // the 'e' before the end is left unread
    EXPECT_EQ(VfsScanf(f, "%g", &x), 1);
    EXPECT_EQ(x, 7.5f);
    EXPECT_EQ(VfsGetc(f), 'e');

    f = OpenText("+z");
    EXPECT_EQ(VfsScanf(f, "%f", &x), 0);
    EXPECT_EQ(VfsGetc(f), '+');
}

TEST_P(VfsScanfTest, LongFloatsAndLeadingSpace)
{
    double d = 0;
    VfsFile* f = OpenText("  \n\t3.25\n-1e3");
    EXPECT_EQ(VfsScanf(f, "%lf", &d), 1);
    EXPECT_EQ(d, 3.25);
    EXPECT_EQ(VfsScanf(f, "%lf", &d), 1);
    EXPECT_EQ(d, -1000.0);
    EXPECT_EQ(VfsScanf(f, "%lf", &d), 0);

    long l = 0;
    f = OpenText("  -99000000000,");
    EXPECT_EQ(VfsScanf(f, "%ld", &l), 1);
    EXPECT_EQ(l, -99000000000L);
    EXPECT_EQ(VfsGetc(f), ',');

    f = OpenText("   ");
    EXPECT_EQ(VfsScanf(f, "%lf", &d), 0);
}

TEST_P(VfsScanfTest, HexStopsBeforeTheFirstNonDigit)
{
    unsigned x = 0;
    VfsFile* f = OpenText("0x1f,");
    EXPECT_EQ(VfsScanf(f, "%x", &x), 1);
    EXPECT_EQ(x, 31u);
    EXPECT_EQ(VfsGetc(f), ',');

    f = OpenText("Af");  // digits up to the very end are not read twice
    EXPECT_EQ(VfsScanf(f, "%X", &x), 1);
    EXPECT_EQ(x, 0xAFu);
    EXPECT_EQ(VfsGetc(f), -1);

    f = OpenText("0,");
    EXPECT_EQ(VfsScanf(f, "%x", &x), 1);
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(VfsGetc(f), ',');
}

TEST_P(VfsScanfTest, StringsAndCharacters)
{
    char word[16] = "unchanged";
    VfsFile* f = OpenText("  abc");
    EXPECT_EQ(VfsScanf(f, "%s", word), 0);  // leading space ends the element
    EXPECT_STREQ(word, "");
    EXPECT_EQ(VfsGetc(f), ' ');

    f = OpenText("abc def");
    EXPECT_EQ(VfsScanf(f, "%s", word), 1);
    EXPECT_STREQ(word, "abc");
    EXPECT_EQ(VfsGetc(f), 'd');

    f = OpenText("abcdefgh");
    EXPECT_EQ(VfsScanf(f, "%3s", word), 1);  // a width bounds what is stored
    EXPECT_STREQ(word, "abc");
    EXPECT_EQ(VfsGetc(f), 'd');

    char c = 0;
    f = OpenText("xy");
    EXPECT_EQ(VfsScanf(f, "%c%*s", &c), 1);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(VfsGetc(f), -1);
}

TEST_P(VfsScanfTest, SuppressionLiteralsAndEnd)
{
    int a = 5;
    int b = 6;
    VfsFile* f = OpenText("11 22");
    EXPECT_EQ(VfsScanf(f, "%*d %d", &a), 1);
    EXPECT_EQ(a, 22);

    f = OpenText("k=4;");
    EXPECT_EQ(VfsScanf(f, "k=%d;", &a), 1);
    EXPECT_EQ(a, 4);
    f = OpenText("q=4");
    EXPECT_EQ(VfsScanf(f, "k=%d", &a), 0);

    // The integer token swallows "1-2"; the conversion's own format stores
    // one value and the second target is not touched.
    f = OpenText("1-2");
    a = 0;
    EXPECT_EQ(VfsScanf(f, "%d-%d", &a, &b), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 6);

    // A conversion the scanner does not know ends the scan instead of stalling.
    f = OpenText("12");
    EXPECT_EQ(VfsScanf(f, "%i", &a), 0);
    EXPECT_EQ(VfsScanf(f, "%d%[a]", &a, &b), 1);
    EXPECT_EQ(VfsScanf(nullptr, "%i", &a), 0);
}

TEST_P(VfsScanfTest, AnArchiveStreamAtItsEndReadsNothing)
{
    int a = 3;
    VfsFile* f = OpenText("9");
    ASSERT_EQ(VfsSeek(f, 0, SEEK_END), 0);
    if (GetParam()) {
        EXPECT_NE(VfsEof(f), 0);  // archive streams know their end before a read fails
    }
    EXPECT_EQ(VfsScanf(f, "%d", &a), 0);
    EXPECT_EQ(a, 3);
}

INSTANTIATE_TEST_SUITE_P(RealAndArchive, VfsScanfTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ArchiveEntry" : "RealFile";
                         });

}  // namespace
