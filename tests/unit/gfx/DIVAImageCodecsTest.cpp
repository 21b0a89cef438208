/*
 * Exercises DIVAImage's decoders and PNG writer against generated PNG and JPEG fixtures. Most
 * tests feed bytes through a LockedByteBuffer with a transform bitmask. They then check the
 * resulting size, pixel format, colour format and per-pixel colours against expected-colour
 * generators. Other tests check that truncated, corrupted or forged files leave an empty image and
 * a log line, that JPEG decodes from a stream that cannot seek, and that WritePng round trips or
 * refuses formats. The last two tests run the same paths through script in an engine fixture.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/DIVADataBuffer.h"
#include "gfx/DIVAImage.h"
#include "support/EngineFixture.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "util/FixedBufferStream.h"
#include "util/LockedByteBuffer.h"
#include "util/MemoryStream.h"

namespace {

// ASSERT_TRUE inside a void helper returns only from Decode, not from the calling test. If the
// buffer cannot take the bytes, the image is left untouched and the caller's own checks then fail.
void Decode(DIVAImage& image, const Bytes& bytes, uint32_t transform)
{
    LockedByteBuffer buffer;
    ASSERT_TRUE(buffer.SetBytes(bytes.data(), uint32_t(bytes.size())));
    image.LoadFromBuffer(buffer, transform);
}

// The fixture set is built once, on the first call, and is then searched by name. An unknown name
// records a non-fatal failure and returns a static empty buffer, so the caller still gets a
// reference that stays valid.
const Bytes& Fixture(const std::string& name)
{
    static const std::vector<NamedImageFile> set = ImageFixtureSet();
    for (const NamedImageFile& file : set)
        if (file.name == name)
            return file.bytes;
    static const Bytes none;
    ADD_FAILURE() << "no fixture " << name;
    return none;
}

// Round trips a 32-bit colour through the format so that expected values lose the same low bits
// the image does. For example, an 8-bit channel stored in 4 bits comes back with its low bits
// replaced.
uint32_t Packed(uint32_t rgba, ColorFormat format)
{
    return ColorToRGBA32(ColorFromRGBA32(rgba, format), format);
}

// The 4-byte scratch holds any packed format of up to four bytes. The value is written with the
// format's byte count, premultiplied in place as a one-pixel run, and then read back in the same
// packed form.
uint32_t Premultiplied(uint32_t packed, ColorFormat format)
{
    uint8_t bytes[4] = {};
    WritePackedValue(bytes, packed, ColorFormatBytes(format));
    PremultiplyColorRun(bytes, format, 1);
    return ReadPackedValue(bytes, ColorFormatBytes(format));
}

// Each of the four 8-bit lanes is compared on its own, so the tolerance applies per channel. For
// example, 0xFF3264C8 and 0xFF3366C8 differ by 0, 2, 1 and 0, so they are near at a tolerance of
// 3.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A 3x3 RGBA PNG of white pixels at alpha 128. Stored as is it reads 0x80FFFFFF, and premultiplied
// the rows expect 0x807F7F7F.
Bytes WhiteHalfAlphaPng()
{
    PngFixture f{3, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, false};
    for (int i = 0; i < 9; ++i)
        f.samples.insert(f.samples.end(), {255, 255, 255, 128});
    return EncodePng(f);
}

// The scan starts at 2 to pass the start-of-image marker. That lets 0 double as "not found", and
// the i + 1 bound keeps the pair read inside the buffer.
size_t FindMarker(const Bytes& jpeg, uint8_t marker)
{
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker)
            return i;
    return 0;
}

}  // namespace

// Later tests index the first byte and slice signatures, so every fixture must be longer than the
// 8-byte PNG signature.
TEST(ImageCodecs, FixturesAreMade)
{
    for (const NamedImageFile& file : ImageFixtureSet())
        EXPECT_GT(file.bytes.size(), 8u) << file.name;
}

// Each row: a file and a transform, the image they give and its colours inside
// the file's area (the rest, padding, must be zero). No colour: no bitmap.
TEST(ImageCodecs, DecodesEachLayoutAsTheFormatRulesSay)
{
    using Colour = std::function<uint32_t(uint32_t, uint32_t)>;
    // Each generator maps a pixel position to the 32-bit colour GetColor should return there.
    auto pattern = [](ColorFormat f) -> Colour { return [f](uint32_t x, uint32_t y) { return Packed(PatternRGBA(x, y), f); }; };
    auto palette = [](uint32_t colours, bool transparency) -> Colour {
        return [=](uint32_t x, uint32_t y) { return PaletteRGBA(PaletteIndex(x, y, colours), transparency); };
    };
    // Shifting the pattern left by 24 keeps only its low byte, moved into the top (alpha) byte,
    // with the colour channels zero.
    auto grey = [](uint32_t x, uint32_t y) { return PatternRGBA(x, y) << 24; };
    auto flat = [](uint32_t rgba) -> Colour { return [=](uint32_t, uint32_t) { return rgba; }; };
    const uint32_t P = 5, T = 4, N = 3;  // RGBA 8888, RGBA 4444 and no pixel format
    // width and height are those of the decoded image, and fileWidth and fileHeight the area the
    // file covers. Anything beyond that area is padding. tolerance is the per-channel slack given
    // to Near, which lets JPEG rows allow for lossy coding.
    const struct Row {
        const char* name;
        Bytes bytes;
        uint32_t transform;
        uint32_t width, height, fileWidth, fileHeight;
        uint32_t pixelFormat, colorFormat;
        Colour colour;
        int tolerance;
    } rows[] = {
        {"default transform of load premultiplies", WhiteHalfAlphaPng(), 12, 3, 3, 3, 3, 0, P, flat(0x807F7F7F), 0},
        {"POW_TWO pads with zeros", WhiteHalfAlphaPng(), 13, 4, 4, 3, 3, 0, P, flat(0x807F7F7F), 0},
        {"RGBA as is", Fixture("rgba"), 0, 3, 3, 3, 3, 0, P, pattern(COLOR_FMT_RGBA_8888), 0},
        {"200-colour palette", Fixture("palette-8bit-200"), 0, 20, 12, 20, 12, 2, 1, palette(200, false), 0},
        {"200-colour palette, transparent", Fixture("palette-8bit-200-trns"), 0, 20, 12, 20, 12, 2, P, palette(200, true), 0},
        {"200-colour palette as true colour", Fixture("palette-8bit-200"), 4, 20, 12, 20, 12, 0, 1, palette(200, false), 0},
        {"transparent palette as true colour", Fixture("palette-8bit-200-trns"), 4, 20, 12, 20, 12, 0, P, palette(200, true), 0},
        {"premultiplied palette",
         Fixture("palette-8bit-200-trns"), 8, 20, 12, 20, 12, 2, P,
         [](uint32_t x, uint32_t y) { return Premultiplied(PaletteRGBA(PaletteIndex(x, y, 200), true), COLOR_FMT_RGBA_8888); }, 0},
        {"premultiplied narrow palette keeps its indices",
         Fixture("palette-2bit-trns"), 8, 7, 3, 7, 3, 1, P,
         [](uint32_t x, uint32_t y) { return Premultiplied(PaletteRGBA(PaletteIndex(x, y, 4), true), COLOR_FMT_RGBA_8888); }, 0},
        {"premultiplied narrow palette, interlaced",
         Fixture("palette-1bit-trns-interlaced"), 8, 11, 9, 11, 9, 1, P,
         [](uint32_t x, uint32_t y) { return Premultiplied(PaletteRGBA(PaletteIndex(x, y, 2), true), COLOR_FMT_RGBA_8888); }, 0},
        {"16 colours in 8 bits: no bitmap", Fixture("palette-8bit-16"), 0, 7, 3, 7, 3, 1, 1, nullptr, 0},
        {"QUANTIZE RGB", Fixture("rgb"), 2, 5, 4, 5, 4, 0, 2, pattern(COLOR_FMT_RGB_565), 0},
        {"QUANTIZE RGBA", Fixture("rgba"), 2, 3, 3, 3, 3, 0, T, pattern(COLOR_FMT_RGBA_4444), 0},
        {"QUANTIZE and premultiply",
         Fixture("rgba"), 10, 3, 3, 3, 3, 0, T,
         [](uint32_t x, uint32_t y) {
             // The expected value is quantised to 4444 first and premultiplied in that packed
             // form. The comparison therefore carries the rounding of the 4-bit channels, not of
             // 8-bit ones.
             uint32_t packed = ColorFromRGBA32(PatternRGBA(x, y), COLOR_FMT_RGBA_4444);
             return ColorToRGBA32(Premultiplied(packed, COLOR_FMT_RGBA_4444), COLOR_FMT_RGBA_4444);
         }, 0},
        {"grey becomes alpha", Fixture("grey"), 0, 5, 3, 5, 3, 0, 0, grey, 0},
        {"grey+alpha is not read", Fixture("grey-alpha"), 0, 4, 4, 4, 4, N, 6, nullptr, 0},
        {"interlaced", Fixture("rgba-interlaced"), 0, 9, 9, 9, 9, 0, P, pattern(COLOR_FMT_RGBA_8888), 0},
        {"interlaced and quantised", Fixture("rgba-interlaced"), 3, 16, 16, 9, 9, 0, T, pattern(COLOR_FMT_RGBA_4444), 0},
        {"16-bit samples stripped", Fixture("rgb-16bit"), 0, 4, 3, 4, 3, 0, 1, pattern(COLOR_FMT_RGB_888), 0},
        {"16-bit interlaced", Fixture("rgba-16bit-interlaced"), 0, 6, 5, 6, 5, 0, P, pattern(COLOR_FMT_RGBA_8888), 0},
        {"JPEG RGB", Fixture("jpeg-rgb"), 0, 16, 8, 16, 8, 0, 1, flat(0xFF3264C8), 3},
        {"JPEG RGB quantised", Fixture("jpeg-rgb"), 2, 16, 8, 16, 8, 0, 2, flat(Packed(0xFF3264C8, COLOR_FMT_RGB_565)), 8},
        {"JPEG grey", Fixture("jpeg-grey"), 0, 9, 7, 9, 7, 0, 0, flat(0x80000000), 3},
        {"JPEG padded", Fixture("jpeg-grey"), 1, 16, 8, 9, 7, 0, 0, flat(0x80000000), 3},
        {"JPEG premultiply changes nothing", Fixture("jpeg-rgb"), 8, 16, 8, 16, 8, 0, 1, flat(0xFF3264C8), 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DIVAImage image;
        Decode(image, row.bytes, row.transform);
        EXPECT_EQ(image.Width(), row.width);
        EXPECT_EQ(image.Height(), row.height);
        EXPECT_EQ(uint32_t(image.GetPixelFormat()), row.pixelFormat);
        EXPECT_EQ(uint32_t(image.GetColorFormat()), row.colorFormat);
        // A row with no colour generator expects a null bitmap, and its pixels are not examined.
        if (!row.colour) {
            EXPECT_EQ(image.Bitmap(), nullptr);
            continue;
        }
        // This assertion ends the whole test, so any rows after a missing bitmap are not checked.
        ASSERT_NE(image.Bitmap(), nullptr);
        for (uint32_t y = 0; y < row.height; ++y) {
            for (uint32_t x = 0; x < row.width; ++x) {
                // Inside the file's area the colour is compared with tolerance. Outside it, the
                // raw stored pixel must be exactly zero.
                bool inside = x < row.fileWidth && y < row.fileHeight;
                uint32_t want = inside ? row.colour(x, y) : 0;
                if (!inside)
                    EXPECT_EQ(image.GetPixel(x, y), 0u) << x << "," << y;
                else
                    EXPECT_PRED3(Near, image.GetColor(x, y), want, row.tolerance) << x << "," << y;
            }
        }
    }
}

TEST(ImageCodecs, JpegWithoutAnAppMarkerIsNotRecognised)
{
    JpegFixture f = FlatJpeg(3, 8, 8, 0x808080);
    f.appMarker = false;
    Bytes bytes = EncodeJpeg(f);
    // 0xFFDB is the JPEG quantisation-table marker. Finding it right after start-of-image proves
    // the encoder wrote no APP marker before it.
    ASSERT_EQ(bytes[3], 0xDB);
    DIVAImage image;
    Decode(image, bytes, 0);
    EXPECT_EQ(image.Width(), 0u);
    EXPECT_EQ(image.Bitmap(), nullptr);
    FixedBufferStream stream;
    stream.OpenReadOnly(bytes.data(), uint32_t(bytes.size()));
    // The buffer path rejects the file because StreamIsJpeg does not recognise it, even though
    // LoadJpeg called directly decodes it.
    EXPECT_FALSE(StreamIsJpeg(stream));
    EXPECT_TRUE(image.LoadJpeg(stream, 0)) << "the decoder itself reads it";
}

// The file packs the first pixel into the high bits; the image keeps 4-bit
// indices with the first pixel in the low nibble.
TEST(ImageCodecs, NarrowPalettesDecodeToTheWrittenIndices)
{
    for (int depth : {1, 2, 4}) {
        for (bool interlaced : {false, true}) {
            for (bool transparency : {false, true}) {
                SCOPED_TRACE("depth " + std::to_string(depth) + (interlaced ? " interlaced" : "") +
                             (transparency ? " transparent" : ""));
                // Each depth uses its full palette of 2^depth entries. Interlaced images are made
                // larger (11x9 instead of 7x3) to give the interlace passes more rows and columns.
                uint32_t colours = 1u << depth, width = interlaced ? 11 : 7, height = interlaced ? 9 : 3;
                Bytes bytes = EncodePng(PalettePng(depth, colours, transparency, width, height, interlaced));
                DIVAImage indexed, padded, trueColour;
                Decode(indexed, bytes, 0);
                Decode(padded, bytes, DIVAImage::POW_TWO);
                Decode(trueColour, bytes, DIVAImage::TRUECOLOR);
                ASSERT_EQ(indexed.GetPixelFormat(), PIXEL_FMT_INDEX_4);
                ASSERT_NE(indexed.Bitmap(), nullptr);
                EXPECT_EQ(indexed.GetColorFormat(), transparency ? COLOR_FMT_RGBA_8888 : COLOR_FMT_RGB_888);
                // Two 4-bit indices share a byte, with pixel 0 in the low nibble. For example,
                // indices 3 then 1 give 0x13.
                EXPECT_EQ(indexed.Bitmap()[0], PaletteIndex(0, 0, colours) | PaletteIndex(1, 0, colours) << 4);
                EXPECT_EQ(padded.Width(), NextPowerOfTwo(width));
                for (uint32_t i = 0; i < colours; ++i)
                    EXPECT_EQ(indexed.GetPaletteColor(i), PaletteRGBA(i, transparency)) << "entry " << i;
                for (uint32_t y = 0; y < height; ++y) {
                    for (uint32_t x = 0; x < width; ++x) {
                        EXPECT_EQ(indexed.GetPixel(x, y), PaletteIndex(x, y, colours)) << x << "," << y;
                        EXPECT_EQ(padded.GetPixel(x, y), PaletteIndex(x, y, colours)) << x << "," << y;
                        EXPECT_EQ(trueColour.GetColor(x, y), PaletteRGBA(PaletteIndex(x, y, colours), transparency));
                    }
                    // Column x = width is the first padding column, inside the padded bitmap
                    // because NextPowerOfTwo rounds 7 to 8 and 11 to 16.
                    EXPECT_EQ(padded.GetPixel(width, y), 0u) << "padding";
                }
            }
        }
    }
}

// Every strict prefix of a file that decodes fails, with a log line, and
// leaves the image empty; corrupt bytes anywhere never crash.
TEST(ImageCodecs, BrokenFilesFailCleanly)
{
    LogCapture log;
    for (const NamedImageFile& file : ImageFixtureSet()) {
        SCOPED_TRACE(file.name);
        DIVAImage whole;
        Decode(whole, file.bytes, 0);
        bool decodes = whole.Bitmap() != nullptr;
        // 0x89 is the first byte of the PNG signature, which is 8 bytes long. All other fixtures
        // are treated as JPEG.
        size_t signature = file.bytes[0] == 0x89 ? 8 : 4;
        // The stride keeps roughly 300 cuts per file. Files under 600 bytes get a stride of 1, so
        // every length is tried.
        size_t stride = std::max<size_t>(1, file.bytes.size() / 300);
        for (size_t length = 0; length < file.bytes.size(); length += stride) {
            size_t before = log.lines.size();
            DIVAImage image;
            Decode(image, Truncated(file.bytes, length), 0);
            EXPECT_EQ(image.Bitmap(), nullptr) << "prefix " << length;
            // Only files that decode whole, cut at or past the signature, must also log and report
            // zero width. Shorter cuts, or files that never decode, need only a null bitmap.
            if (decodes && length >= signature) {
                EXPECT_EQ(image.Width(), 0u) << "prefix " << length;
                EXPECT_GT(log.lines.size(), before) << "prefix " << length;
            }
        }
        // No results are checked here. Each pass must simply return without crashing, and the
        // second Decode loads over the same image the first one left behind.
        for (size_t offset = 0; offset < file.bytes.size(); offset += stride) {
            for (uint8_t mask : {uint8_t(0x01), uint8_t(0xFF)}) {
                DIVAImage image;
                Decode(image, Corrupted(file.bytes, offset, mask), DIVAImage::QUANTIZE);
                Decode(image, Corrupted(file.bytes, offset, mask), DIVAImage::TRUECOLOR | DIVAImage::POW_TWO);
            }
        }
    }
}

// Damage a decoder must refuse outright, each with a log line.
TEST(ImageCodecs, ForgedHeadersAndDamagedDataAreRefused)
{
    const Bytes& png = Fixture("rgb");
    // IHDR fields follow the 4-byte length and the 4-byte type. ihdr + 8 is therefore the
    // big-endian width, and ihdr + 12 the height.
    const size_t ihdr = 8, idat = 33;  // chunk starts: the signature, then IHDR's 25 bytes
    // This check confirms that IDAT follows IHDR directly, so the fixed idat offset is valid.
    ASSERT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    // Works on a copy and overwrites bytes at offset. A non-zero crcChunk recomputes that chunk's
    // CRC, so the forged header passes the checksum and must be refused for its content. Zero
    // skips the CRC fix, and is used for JPEG, which has no chunk CRC.
    auto patched = [](Bytes bytes, size_t offset, std::vector<uint8_t> values, size_t crcChunk) {
        std::copy(values.begin(), values.end(), bytes.begin() + offset);
        if (crcChunk)
            FixPngChunkCrc(bytes, crcChunk);
        return bytes;
    };
    const Bytes& jpeg = Fixture("jpeg-rgb");
    // In an SOF0 segment, sof + 5 is the two-byte height, sof + 7 the width, and sof + 9 the
    // component count.
    size_t sof = FindMarker(jpeg, 0xC0);
    ASSERT_NE(sof, 0u);
    const struct {
        const char* name;
        Bytes bytes;
    } rows[] = {
        {"PNG width of 2^31 - 1", patched(png, ihdr + 8, {0x7F, 0xFF, 0xFF, 0xFF}, ihdr)},
        {"PNG side past the decoder's limit", patched(png, ihdr + 8, {0, 0, 0x40, 0x01}, ihdr)},
        {"PNG pixel count past the decoder's limit",
         patched(patched(png, ihdr + 8, {0, 0, 0x40, 0}, ihdr), ihdr + 12, {0, 0, 0x40, 0}, ihdr)},
        {"PNG zero height", patched(png, ihdr + 12, {0, 0, 0, 0}, ihdr)},
        {"PNG IDAT with a bad checksum", Corrupted(png, idat + 10, 0x40)},
        {"PNG IDAT that does not inflate", patched(png, idat + 8, {0xFF, 0xFF, 0xFF}, idat)},
        {"JPEG of 60000 x 60000", patched(jpeg, sof + 5, {0xEA, 0x60, 0xEA, 0x60}, 0)},
        {"JPEG of height 0", patched(jpeg, sof + 5, {0, 0}, 0)},
        {"JPEG with 9 components", patched(jpeg, sof + 9, {9}, 0)},
        {"JPEG cut inside its APP1 marker", Truncated(Fixture("jpeg-app1"), 3000)},
    };
    for (const auto& row : rows) {
        // A fresh capture for each row makes every row produce its own log line.
        LogCapture log;
        DIVAImage image;
        Decode(image, row.bytes, DIVAImage::POW_TWO);
        EXPECT_EQ(image.Width(), 0u) << row.name;
        EXPECT_EQ(image.Bitmap(), nullptr) << row.name;
        EXPECT_FALSE(log.lines.empty()) << row.name;
    }
}

namespace {

// Reads only, cannot seek, reports no length: a pipe.
class PipeStream final : public StreamBase {
public:
    // Only a reference to the bytes is kept, so they must outlive the stream.
    explicit PipeStream(const Bytes& bytes) : bytes_(bytes) {}
    uint32_t QueryCapabilities() const override { return STREAM_CAN_READ; }
    uint32_t GetCursor() const override { return kStreamNoCursor; }
    // Reads are clamped to what remains, so a short count signals the end and later calls return
    // 0.
    uint32_t ReadBytes(void* dest, uint32_t n) override
    {
        n = uint32_t(std::min<size_t>(n, bytes_.size() - at_));
        std::memcpy(dest, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    const Bytes& bytes_;
    size_t at_ = 0;
};

}  // namespace

// The APP1 marker is longer than the source's buffer: the skip reads on.
TEST(ImageCodecs, JpegDecodesFromAStreamThatCannotSeek)
{
    const Bytes& bytes = Fixture("jpeg-app1");
    // The size check makes sure the APP1 segment is long enough for the skip to need several reads
    // from the pipe.
    ASSERT_GT(bytes.size(), 5000u);
    PipeStream pipe(bytes);
    DIVAImage image;
    ASSERT_TRUE(image.LoadJpeg(pipe, 0));
    EXPECT_EQ(image.Width(), 8u);
    EXPECT_PRED3(Near, image.GetColor(7, 7), 0xFF40A0E0u, 3);

    FixedBufferStream seekable;
    seekable.OpenReadOnly(bytes.data(), uint32_t(bytes.size()));
    DIVAImage same;
    ASSERT_TRUE(same.LoadJpeg(seekable, 0));
    // The decode is 8x8 at three bytes a pixel. The bitmap from the pipe must match the seekable
    // decode byte for byte.
    EXPECT_TRUE(std::equal(image.Bitmap(), image.Bitmap() + 8 * 8 * 3, same.Bitmap()));
}

TEST(ImageCodecs, WritePngRoundTripsTheFormatsPngHolds)
{
    // These are the three formats PNG stores directly. Each is filled with the pattern, written,
    // rewound, reloaded, and compared raw row by row.
    for (ColorFormat format : {COLOR_FMT_A_8, COLOR_FMT_RGB_888, COLOR_FMT_RGBA_8888}) {
        DIVAImage image;
        ASSERT_TRUE(image.Init(5, 3, format));
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 5; ++x)
                image.SetPixel(x, y, ColorFromRGBA32(PatternRGBA(x, y), format));
        MemoryStream stream;
        ASSERT_TRUE(image.WritePng(stream)) << format;
        stream.SetCursor(0);
        DIVAImage back;
        ASSERT_TRUE(back.LoadPng(stream, 0)) << format;
        EXPECT_EQ(back.GetColorFormat(), format);
        EXPECT_TRUE(std::equal(image.Bitmap(), image.Bitmap() + image.GetRowSize() * 3, back.Bitmap())) << format;
    }
    DIVAImage image;
    ASSERT_TRUE(image.Init(64, 64, COLOR_FMT_RGBA_8888));
    // Forty bytes cannot hold a 64x64 PNG, so the writer must report the failed write.
    uint8_t small[40];
    FixedBufferStream full(small, sizeof small);
    full.SetCursor(0);
    EXPECT_FALSE(image.WritePng(full)) << "a stream that fills up";
}

// Each row must fail in both forms. The stream must stay empty, the file call must log exactly one
// line, and no file may be left behind.
TEST(ImageCodecs, WritePngRefusesWhatPngCannotHold)
{
    TempDir temp;
    const struct {
        const char* name;
        ColorFormat colorFormat;
        PixelFormat pixelFormat;
        bool init;
    } rows[] = {
        {"565", COLOR_FMT_RGB_565, PIXEL_FMT_TRUECOLOR, true},
        {"5551", COLOR_FMT_RGBA_5551, PIXEL_FMT_TRUECOLOR, true},
        {"4444", COLOR_FMT_RGBA_4444, PIXEL_FMT_TRUECOLOR, true},
        {"indexed", COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_8, true},
        {"empty", COLOR_FMT_RGBA_8888, PIXEL_FMT_TRUECOLOR, false},
    };
    for (const auto& row : rows) {
        DIVAImage image;
        if (row.init) {
            ASSERT_TRUE(image.Init(4, 4, row.colorFormat, row.pixelFormat));
        }
        MemoryStream stream;
        EXPECT_FALSE(image.WritePng(stream)) << row.name;
        EXPECT_EQ(stream.GetLength(), 0u) << row.name;
        // The capture starts after the stream write, so it counts only what WritePngFile logs.
        LogCapture log;
        std::string path = temp / (std::string(row.name) + ".png");
        EXPECT_FALSE(image.WritePngFile(path.c_str())) << row.name;
        EXPECT_EQ(log.lines.size(), 1u) << row.name;
        EXPECT_FALSE(temp.Exists(std::string(row.name) + ".png")) << row.name;
    }
}

// Adds a temporary folder to the engine fixture, for scripts that read and write files.
class ImageCodecScriptTest : public EngineTest {
public:
    TempDir temp;
};

TEST_F(ImageCodecScriptTest, LoadDefaultsToPremultipliedTrueColourAndBuffersToNoTransform)
{
    // Script load applies premultiplication by default, while loadFromBuffer without a transform
    // keeps the stored 0x80FFFFFF. A missing file leaves the size at zero.
    Bytes white = WhiteHalfAlphaPng();
    temp.WriteFile("white.png", std::string(white.begin(), white.end()));
    std::string folder = temp.Path();
    // The folder path is pasted into a Lua string literal, with file names appended directly to
    // it.
    EXPECT_EQ(Run("local dir = '" + folder + "'\n"
                  "local img = DIVAImage.new() img:load(dir .. 'white.png')\n"
                  "assert(img:getColor32(1, 1) == 0x807F7F7F, 'load premultiplies')\n"
                  "local buf = DIVADataBuffer.new() assert(buf:load(dir .. 'white.png'))\n"
                  "img:loadFromBuffer(buf) assert(img:getColor32(1, 1) == 0x80FFFFFF, 'buffer: as stored')\n"
                  "img:loadFromBuffer(buf, DIVAImage.PREMULTIPLY_ALPHA)\n"
                  "assert(img:getColor32(1, 1) == 0x807F7F7F, 'buffer with a transform')\n"
                  "img:load(dir .. 'missing.png') local w = img:getSize() assert(w == 0, 'missing file')\n"),
              "");
}

TEST_F(ImageCodecScriptTest, WritePngRoundTripsAndRefusesSixteenBitColour)
{
    std::string folder = temp.Path();
    // Two pixels with partial alpha are written and reloaded with transform 0. All six pixels must
    // match exactly. After conversion to 565, writePNG must create no file.
    EXPECT_EQ(Run("local dir = '" + folder + "'\n"
                  "local img = DIVAImage.new() img:init(3, 2)\n"
                  "img:setColor32(0, 0, 0x80FF4020) img:setColor32(2, 1, 0x01020304)\n"
                  "img:writePNG(dir .. 'out.png')\n"
                  "local back = DIVAImage.new() back:load(dir .. 'out.png', 0)\n"
                  "for y = 0, 1 do for x = 0, 2 do\n"
                  "  assert(back:getColor32(x, y) == img:getColor32(x, y), x .. ',' .. y) end end\n"
                  "local wide = img:convertColors(DIVAImage.COLOR_FMT_RGB_565)\n"
                  "wide:writePNG(dir .. 'wide.png')\n"),
              "");
    EXPECT_TRUE(temp.Exists("out.png"));
    EXPECT_FALSE(temp.Exists("wide.png"));
}
