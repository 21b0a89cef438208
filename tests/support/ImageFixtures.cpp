/*
 * Builds small PNG and JPEG files in memory from sample descriptions, and damaged copies of such
 * files. PatternPng, PalettePng and FlatJpeg fill a fixture with samples computed from pixel
 * coordinates. EncodePng packs those samples into file rows and has libpng write them into a
 * growing byte vector. EncodeJpeg has libjpeg compress into a malloc'd buffer, which it copies out
 * and frees. Both encoders recover library errors through setjmp/longjmp and then return an empty
 * vector; Truncated, Corrupted and FixPngChunkCrc change files made this way.
 */
#include "support/ImageFixtures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace {

// The library calls below jump back on errors: the functions that set the
// recovery points hold no objects with destructors.

void AppendToBytes(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer given to png_set_write_fn in WritePng; each piece libpng emits is appended in
    // order, so out ends up holding the whole file.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

int ChannelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// Packs samples into file rows: narrow samples first pixel in the high bits,
// 16-bit ones big-endian.
std::vector<Bytes> PackRows(const PngFixture& f)
{
    int channels = ChannelsOf(f.colorType);
    // Rounded up to whole bytes: 7 one-bit pixels need (7 + 7) / 8 = 1 byte, and 4 RGB pixels at
    // 16 bits need 192 / 8 = 24.
    size_t rowBytes = (size_t(f.width) * channels * f.bitDepth + 7) / 8;
    // Rows start zeroed because the sub-byte branch below ORs each sample into bits that must
    // start clear.
    std::vector<Bytes> rows(f.height, Bytes(rowBytes, 0));
    for (uint32_t y = 0; y < f.height; ++y) {
        for (uint32_t i = 0; i < f.width * uint32_t(channels); ++i) {
            uint16_t v = f.samples[size_t(y) * f.width * channels + i];
            uint8_t* row = rows[y].data();
            if (f.bitDepth == 16) {
                row[i * 2] = uint8_t(v >> 8);
                row[i * 2 + 1] = uint8_t(v);
            } else if (f.bitDepth == 8) {
                row[i] = uint8_t(v);
            } else {
                // Below 8 bits the value is masked to bitDepth bits and shifted so the first pixel
                // sits in the high bits: at depth 2, sample i = 5 starts at bit 10, so it goes
                // into byte 1 shifted left by 8 - 2 - 2 = 4.
                uint32_t bit = i * f.bitDepth;
                row[bit / 8] |= uint8_t((v & ((1 << f.bitDepth) - 1)) << (8 - f.bitDepth - bit % 8));
            }
        }
    }
    return rows;
}

bool WritePng(const PngFixture& f, png_bytepp rows, png_colorp palette, png_bytep alphas, Bytes* out)
{
    // Only a warning callback is set, so warnings are dropped while libpng errors longjmp back to
    // the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnorePngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null png leaves info null as well, so this single check covers both allocations.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Taken a second time when libpng fails anywhere below; the structs are freed, and EncodePng
    // clears any partial output.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (f.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, int(f.palette.size()));
        // tRNS gets one alpha for every palette entry, opaque ones included, so its count always
        // matches PLTE.
        if (f.transparency)
            png_set_tRNS(png, info, alphas, int(f.palette.size()), nullptr);
    }
    png_set_rows(png, info, rows);
    // PNG_TRANSFORM_IDENTITY makes libpng convert nothing, so rows must already be packed in file
    // layout by PackRows.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// pub comes first so the jpeg_error_mgr pointer libjpeg passes to error_exit can be cast back to
// the whole struct to reach recovery.
struct JpegErrorJump {
    jpeg_error_mgr pub;
    jmp_buf recovery;
};

// Replaces libjpeg's default error_exit, which ends the program, with a jump back into WriteJpeg.
[[noreturn]] void JumpOnJpegError(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegErrorJump*>(cinfo->err)->recovery, 1);
}

// Leaves the file in *memory (malloc), its size in *size.
bool WriteJpeg(const JpegFixture& f, const uint8_t* appPayload, unsigned char** memory, unsigned long* size)
{
    jpeg_compress_struct cinfo;
    JpegErrorJump errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JumpOnJpegError;
    if (setjmp(errors.recovery)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates and grows the output buffer itself; *memory and *size hold the result once
    // compression finishes.
    jpeg_mem_dest(&cinfo, memory, size);
    cinfo.image_width = f.width;
    cinfo.image_height = f.height;
    cinfo.input_components = f.components;
    cinfo.in_color_space = f.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Called after in_color_space is set, because jpeg_set_defaults reads it; quality and the JFIF
    // choice are then set over the defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    cinfo.write_JFIF_header = f.appMarker ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    // The APP1 marker is written between jpeg_start_compress and the first scanline, where libjpeg
    // accepts extra markers.
    if (f.extraAppBytes > 0)
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, appPayload, f.extraAppBytes);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Row y starts at y * width * components in samples; the cast only satisfies the library's
        // non-const row type.
        JSAMPROW row = const_cast<JSAMPROW>(f.samples.data() + size_t(cinfo.next_scanline) * f.width * f.components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Bytes of a packed colour, lowest first: for 0x3264C8, index 0 is 0xC8 (red), 1 is 0x64 and 2 is
// 0x32.
uint8_t Channel(uint32_t rgba, int index)
{
    return uint8_t(rgba >> (index * 8));
}

}  // namespace

Bytes EncodePng(const PngFixture& f)
{
    std::vector<Bytes> rows = PackRows(f);
    std::vector<png_bytep> rowPointers;
    for (Bytes& row : rows)
        rowPointers.push_back(row.data());
    std::vector<png_color> palette;
    Bytes alphas;
    // Splits each RGBA 8888 entry into a PLTE colour and a separate alpha list for tRNS; for
    // true-colour fixtures both stay empty and WritePng does not read them.
    for (uint32_t rgba : f.palette) {
        palette.push_back({Channel(rgba, 0), Channel(rgba, 1), Channel(rgba, 2)});
        alphas.push_back(Channel(rgba, 3));
    }
    Bytes out;
    if (!WritePng(f, rowPointers.data(), palette.data(), alphas.data(), &out))
        out.clear();
    return out;
}

Bytes EncodeJpeg(const JpegFixture& f)
{
    Bytes payload(f.extraAppBytes);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    Bytes out;
    if (WriteJpeg(f, payload.data(), &memory, &size))
        out.assign(memory, memory + size);
    std::free(memory);
    return out;
}

uint32_t PatternRGBA(uint32_t x, uint32_t y)
{
    // Masking each channel to a byte makes unsigned wrap-around act as arithmetic mod 256: pixel
    // (1, 2) has red 50, green 120, blue 65 and alpha 255 - 20 - 14 = 221.
    uint32_t r = (x * 40 + 10) & 0xFF, g = (y * 50 + 20) & 0xFF, b = (x * y * 30 + 5) & 0xFF;
    uint32_t a = (255 - x * 20 - y * 7) & 0xFF;
    return r | g << 8 | b << 16 | a << 24;
}

PngFixture PatternPng(int colorType, int bitDepth, uint32_t width, uint32_t height, bool interlaced)
{
    PngFixture f{width, height, colorType, bitDepth, interlaced, {}, {}, false};
    // The pattern channels each colour type stores.
    static const int kChannels[][4] = {{0}, {}, {0, 1, 2}, {}, {0, 3}, {}, {0, 1, 2, 3}};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < ChannelsOf(colorType); ++c) {
                // kChannels is indexed by colour type, so grey-alpha (4) stores red and alpha, and
                // grey stores red alone.
                uint16_t v = Channel(PatternRGBA(x, y), kChannels[colorType][c]);
                // 16-bit samples put the 8-bit value in the high byte and (x * 7 + y) mod 256 in
                // the low one: pixel (1, 2) gets low byte 9.
                f.samples.push_back(bitDepth == 16 ? uint16_t(v << 8 | ((x * 7 + y) & 0xFF)) : v);
            }
        }
    }
    return f;
}

uint32_t PaletteRGBA(uint32_t i, bool transparency)
{
    // At i = 2 with transparency the entry is red 74, green 185, blue 253 and alpha 233.
    uint32_t alpha = transparency ? (255 - i * 11) & 0xFF : 255;
    return ((i * 37) & 0xFF) | ((i * 91 + 3) & 0xFF) << 8 | ((255 - i) & 0xFF) << 16 | alpha << 24;
}

uint32_t PaletteIndex(uint32_t x, uint32_t y, uint32_t colours)
{
    // Each row is shifted by 3 from the one above: with 16 colours, pixel (5, 4) holds 17 mod 16 =
    // 1.
    return (x + 3 * y) % colours;
}

PngFixture PalettePng(int bitDepth, uint32_t colours, bool transparency, uint32_t width, uint32_t height,
                      bool interlaced)
{
    PngFixture f{width, height, PNG_COLOR_TYPE_PALETTE, bitDepth, interlaced, {}, {}, transparency};
    for (uint32_t i = 0; i < colours; ++i)
        f.palette.push_back(PaletteRGBA(i, transparency));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            f.samples.push_back(uint16_t(PaletteIndex(x, y, colours)));
    return f;
}

JpegFixture FlatJpeg(int components, uint32_t width, uint32_t height, uint32_t rgb)
{
    JpegFixture f{width, height, components, {}, true, 0};
    for (uint32_t i = 0; i < width * height; ++i)
        for (int c = 0; c < components; ++c)
            f.samples.push_back(Channel(rgb, c));
    return f;
}

std::vector<NamedImageFile> ImageFixtureSet()
{
    std::vector<NamedImageFile> set = {
        {"rgba", EncodePng(PatternPng(PNG_COLOR_TYPE_RGB_ALPHA, 8, 3, 3))},
        {"rgb", EncodePng(PatternPng(PNG_COLOR_TYPE_RGB, 8, 5, 4))},
        {"grey", EncodePng(PatternPng(PNG_COLOR_TYPE_GRAY, 8, 5, 3))},
        {"grey-alpha", EncodePng(PatternPng(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 4, 4))},
        {"palette-8bit-200", EncodePng(PalettePng(8, 200, false, 20, 12))},
        {"palette-8bit-200-trns", EncodePng(PalettePng(8, 200, true, 20, 12))},
        {"palette-8bit-16", EncodePng(PalettePng(8, 16, false, 7, 3))},
        {"rgba-interlaced", EncodePng(PatternPng(PNG_COLOR_TYPE_RGB_ALPHA, 8, 9, 9, true))},
        {"rgb-16bit", EncodePng(PatternPng(PNG_COLOR_TYPE_RGB, 16, 4, 3))},
        {"rgba-16bit-interlaced", EncodePng(PatternPng(PNG_COLOR_TYPE_RGB_ALPHA, 16, 6, 5, true))},
        {"jpeg-rgb", EncodeJpeg(FlatJpeg(3, 16, 8, 0x3264C8))},
        {"jpeg-grey", EncodeJpeg(FlatJpeg(1, 9, 7, 0x80))},
    };
    // Each depth uses all 2^depth colours (2, 4 and 16), with a 7x3 file and an interlaced 11x9
    // one, named like palette-2bit-trns-interlaced.
    for (int depth : {1, 2, 4}) {
        for (bool transparency : {false, true}) {
            std::string name = "palette-" + std::to_string(depth) + "bit" + (transparency ? "-trns" : "");
            set.push_back({name, EncodePng(PalettePng(depth, 1u << depth, transparency, 7, 3))});
            set.push_back({name + "-interlaced", EncodePng(PalettePng(depth, 1u << depth, transparency, 11, 9, true))});
        }
    }
    JpegFixture marked = FlatJpeg(3, 8, 8, 0x40A0E0);
    // 5000 payload bytes, within the 65533 limit of one marker.
    marked.extraAppBytes = 5000;
    set.push_back({"jpeg-app1", EncodeJpeg(marked)});
    return set;
}

Bytes Truncated(const Bytes& bytes, size_t length)
{
    // A length past the end gives a whole copy instead of reading beyond the data.
    return Bytes(bytes.begin(), bytes.begin() + std::min(length, bytes.size()));
}

Bytes Corrupted(const Bytes& bytes, size_t offset, uint8_t mask)
{
    Bytes copy = bytes;
    // An offset past the end returns an unchanged copy.
    if (offset < copy.size())
        copy[offset] ^= mask;
    return copy;
}

void FixPngChunkCrc(Bytes& png, size_t chunkStart)
{
    // The length field is big-endian.
    uint32_t length = uint32_t(png[chunkStart]) << 24 | png[chunkStart + 1] << 16 | png[chunkStart + 2] << 8 |
                      png[chunkStart + 3];
    // A chunk is length (4), type (4), data, CRC (4), and the CRC covers type and data only: for
    // IHDR at offset 8 with length 13, bytes 12 to 28 are summed and the CRC goes at 29.
    size_t crcAt = chunkStart + 8 + length;
    uLong crc = crc32(0, png.data() + chunkStart + 4, uInt(length + 4));
    // The CRC is stored big-endian, like the length.
    for (int i = 0; i < 4; ++i)
        png[crcAt + i] = uint8_t(crc >> (24 - 8 * i));
}
