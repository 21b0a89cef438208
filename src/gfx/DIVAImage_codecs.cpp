// PNG and JPEG decoding through libpng and libjpeg, PNG writing.
//
// Both libraries report errors by longjmp. Each codec run sets its recovery
// point in one member function (PngDecoder::Decode, JpegDecoder::Decode,
// PngEncoder::Encode); that function, the library frames and the stream
// callbacks between it and the jump hold no object with a destructor, and
// whatever they allocate hangs off the codec record, which the caller
// releases. So a jump skips no destructor and never crosses a Lua frame.

#include "gfx/DIVAImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>
// jerror.h builds on jpeglib.h.
#include <jpeglib.h>
#include <jerror.h>

#include "util/FixedBufferStream.h"
#include "util/LockedByteBuffer.h"
#include "util/Log.h"
#include "vfs/VfsFileStream.h"

namespace {

// The standard eight-byte PNG signature, matched in full by StreamIsPng.
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Size of the JPEG source buffer, which is also the chunk size when skipping by reading.
constexpr uint32_t kJpegBlockBytes = 2048;

// LoadPng and LoadJpeg return true only for Decoded and clear the image only for Failed.
enum class Outcome {
    Decoded,
    Stopped,  // an unsupported layout: the image keeps what was set so far
    Failed,   // a broken file or no memory: logged, the image is cleared
};

// The sides arrive as 64-bit values, so the product cannot overflow. For example, 16384 x 4096 is
// exactly 2^26 and passes, while 16384 x 4097 is refused.
bool HeaderTooLarge(uint64_t width, uint64_t height)
{
    return width > DIVAImage::kMaxDecodedSide || height > DIVAImage::kMaxDecodedSide ||
           width * height > DIVAImage::kMaxDecodedPixels;
}

// --- libpng callbacks -------------------------------------------------------

void PngReadFromStream(png_structp png, png_bytep bytes, png_size_t length)
{
    // The io pointer is the stream given to png_set_read_fn. A short read raises png_error, which
    // jumps back to the recovery point in PngDecoder::Decode. Lengths above 32 bits are refused
    // because ReadBytes takes a 32-bit count.
    auto* stream = static_cast<StreamBase*>(png_get_io_ptr(png));
    if (length > UINT32_MAX || stream->ReadBytes(bytes, uint32_t(length)) != length)
        png_error(png, "the data ends before the image does");
}

// The same rule for writing: a short write or an oversized length jumps back to
// PngEncoder::Encode.
void PngWriteToStream(png_structp png, png_bytep bytes, png_size_t length)
{
    auto* stream = static_cast<StreamBase*>(png_get_io_ptr(png));
    if (length > UINT32_MAX || stream->WriteBytes(bytes, uint32_t(length)) != length)
        png_error(png, "the stream took fewer bytes than written");
}

// Installed as libpng's flush callback for writing; it flushes the same stream.
void PngFlushToStream(png_structp png)
{
    static_cast<StreamBase*>(png_get_io_ptr(png))->Flush();
}

// libpng's own fallback would print and abort when no recovery point is set;
// every run sets one, so these jump straight to it.
[[noreturn]] void PngReadError(png_structp png, png_const_charp message)
{
    // Only reading logs the message. A failed write is logged by WritePngFile without libpng's
    // text.
    LogText(nullptr, "DIVAImage: broken PNG: %s", message);
    png_longjmp(png, 1);
}

[[noreturn]] void PngWriteError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Warnings are dropped.
void PngWarning(png_structp, png_const_charp) {}

// --- libjpeg source and error managers ---------------------------------------

struct JpegSource {
    // libpng casts cinfo->src back to this record, which works only because pub comes first.
    jpeg_source_mgr pub;  // first: libjpeg sees only this part
    StreamBase* stream;
    JOCTET* buffer;       // kJpegBlockBytes, held from init to term
    // Set by JpegFillFromStream and checked at the end of JpegDecoder::Decode to turn a truncated
    // file into Failed.
    bool endInserted;     // the data ran out before the decoder was done
};

struct JpegErrors {
    jpeg_error_mgr pub;  // first
    jmp_buf recovery;
};

void JpegInitStreamSource(j_decompress_ptr cinfo)
{
    // The buffer is allocated once and reused on later calls. Running out of memory exits through
    // JpegErrorExit to the recovery point.
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    if (!source->buffer)
        source->buffer = static_cast<JOCTET*>(std::malloc(kJpegBlockBytes));
    if (!source->buffer)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    // An empty buffer makes the first read go through JpegFillFromStream.
    source->pub.bytes_in_buffer = 0;
}

// At the end of the data an end-of-image marker stands in for the missing
// bytes, so the decoder stops instead of reading on; the decode then fails.
boolean JpegFillFromStream(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    uint32_t got = source->stream->ReadBytes(source->buffer, kJpegBlockBytes);
    if (got == 0) {
        // The warning is given only the first time the data runs out; later calls just repeat the
        // end-of-image marker.
        if (!source->endInserted)
            WARNMS(cinfo, JWRN_JPEG_EOF);
        source->endInserted = true;
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = got;
    return TRUE;
}

// Past the buffer: a seek when the stream can and the target lies inside it,
// otherwise the bytes are read and dropped, so a pipe skips as far as a file.
void JpegSkipInStream(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    // libjpeg may pass zero or a negative count; both are ignored.
    if (count <= 0)
        return;
    // A skip that stays inside the buffered bytes just moves the read position.
    if (size_t(count) <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += count;
        source->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    // For example, skipping 5000 with 1000 bytes buffered leaves 4000 to skip in the stream
    // itself.
    uint64_t remaining = uint64_t(count) - source->pub.bytes_in_buffer;
    source->pub.bytes_in_buffer = 0;
    StreamBase& stream = *source->stream;
    uint32_t cursor = stream.GetCursor(), length = stream.GetLength();
    // A seek is made only when the stream can seek, knows its length and has at least the
    // remaining bytes left. With a length of 10000 and the cursor at 3000, the 4000 move the
    // cursor to 7000.
    if (stream.CanSeek() && length != kStreamUnknownLength && cursor <= length &&
        remaining <= uint64_t(length) - cursor) {
        stream.SetCursor(uint32_t(cursor + remaining));
    } else {
        while (remaining > 0) {
            uint32_t got = stream.ReadBytes(source->buffer, uint32_t(std::min<uint64_t>(remaining, kJpegBlockBytes)));
            // Running out of data ends the loop; the refill below then supplies the end-of-image
            // marker.
            if (got == 0)
                break;
            remaining -= got;
        }
    }
    // Refills the buffer so that the decoder has input after the skip.
    JpegFillFromStream(cinfo);
}

void JpegTermStreamSource(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    // The pointer is nulled so that JpegDecoder's destructor does not free the buffer a second
    // time.
    std::free(source->buffer);
    source->buffer = nullptr;
}

// Stands in for libjpeg's output_message, sending messages to the log instead of stderr.
void JpegLogMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    LogText(nullptr, "DIVAImage: JPEG: %s", text);
}

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    // Jumps to the setjmp in JpegDecoder::Decode after the message has been logged.
    longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->recovery, 1);
}

// --- row converters of the buffered paths -----------------------------------

// One byte per index in, two 4-bit indices per byte out, the first in the low nibble.
void PackNibbles(uint8_t* dest, const uint8_t* indices, uint32_t width)
{
    // An even x overwrites the whole byte, clearing its high nibble; an odd x fills that high
    // nibble. Indices 3 then 5 give 0x53, and with an odd width the last high nibble stays 0.
    for (uint32_t x = 0; x < width; ++x) {
        uint8_t& pair = dest[x / 2];
        pair = (x & 1) ? uint8_t((pair & 0x0F) | (indices[x] & 0x0F) << 4) : uint8_t(indices[x] & 0x0F);
    }
}

}  // namespace

// --- PNG ------------------------------------------------------------------------

struct PngDecoder {
    // The fields hold one decode's state. libpng's structs and the row buffer belong to this
    // record, so a jump out of libpng leaves them for the destructor to free.
    DIVAImage& image;
    StreamBase& stream;
    uint32_t transform;
    png_structp png = nullptr;
    png_infop info = nullptr;
    uint8_t* rows = nullptr;  // the buffered paths' rows (malloc)

    // What a buffered path does with each decoded row.
    enum class RowKind { Nibbles, Colors };

    ~PngDecoder()
    {
        std::free(rows);
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }

    Outcome Decode();
    Outcome ReadIndexed(uint32_t width, uint32_t height, int depth, uint32_t passes, png_colorp palette,
                        int paletteCount, png_bytep alphas, int alphaCount);
    Outcome ReadTrueColor(uint32_t width, uint32_t height, uint32_t passes, ColorFormat natural);
    void ReadStraight(uint32_t height, uint32_t passes);
    Outcome ReadBuffered(uint32_t width, uint32_t height, uint32_t passes, RowKind kind, ColorFormat natural);
};

Outcome PngDecoder::Decode()
{
    // Errors go to PngReadError, which logs and jumps to the setjmp below.
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngReadError, PngWarning);
    if (!png || !(info = png_create_info_struct(png)))
        return Outcome::Failed;
    // Every png_error raised later, here or in the Read helpers, returns to this point as Failed.
    if (setjmp(png_jmpbuf(png)))
        return Outcome::Failed;
    png_set_read_fn(png, &stream, PngReadFromStream);
    // libpng refuses oversized sides itself; HeaderTooLarge adds the check on the pixel count.
    png_set_user_limits(png, DIVAImage::kMaxDecodedSide, DIVAImage::kMaxDecodedSide);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (HeaderTooLarge(width, height))
        png_error(png, "the image is too large");
    png_colorp palette = nullptr;
    int paletteCount = 0;
    png_get_PLTE(png, info, &palette, &paletteCount);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparent)
        png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
    // Returns the number of passes the reader must make over all rows: 7 for an Adam7 file,
    // otherwise 1.
    auto passes = uint32_t(png_set_interlace_handling(png));
    if (paletteCount > 256)
        png_error(png, "more than 256 palette entries");

    bool padded = (transform & DIVAImage::POW_TWO) != 0;
    // With POW_TWO the image is larger than the file, for example 100 x 60 becomes 128 x 64.
    // Decoded rows cover only the top-left width x height.
    image.width_ = padded ? NextPowerOfTwo(width) : width;
    image.height_ = padded ? NextPowerOfTwo(height) : height;
    ColorFormat natural;
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: natural = COLOR_FMT_A_8; break;
    case PNG_COLOR_TYPE_RGB: natural = COLOR_FMT_RGB_888; break;
    case PNG_COLOR_TYPE_PALETTE: natural = transparent ? COLOR_FMT_RGBA_8888 : COLOR_FMT_RGB_888; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: natural = COLOR_FMT_RGBA_8888; break;
    // Other colour types, such as grey with alpha, stop with the image sized before any format is
    // set.
    default: return Outcome::Stopped;
    }
    ColorFormat format = natural;
    if (transform & DIVAImage::QUANTIZE) {
        if (natural == COLOR_FMT_RGB_888)
            format = COLOR_FMT_RGB_565;
        else if (natural == COLOR_FMT_RGBA_8888)
            format = COLOR_FMT_RGBA_4444;
    }
    image.colorFormat_ = format;
    bool indexed = colorType == PNG_COLOR_TYPE_PALETTE && !(transform & DIVAImage::TRUECOLOR);
    // Palettes of up to 16 entries use 4-bit indices, larger ones 8-bit. TRUECOLOR expands the
    // palette instead.
    image.pixelFormat_ = !indexed ? PIXEL_FMT_TRUECOLOR : paletteCount <= 16 ? PIXEL_FMT_INDEX_4 : PIXEL_FMT_INDEX_8;

    Outcome outcome = indexed
                          ? ReadIndexed(width, height, depth, passes, palette, paletteCount, alphas, alphaCount)
                          : ReadTrueColor(width, height, passes, natural);
    // The file's trailing chunks are read only after a full decode; a stopped layout leaves them
    // unread.
    if (outcome == Outcome::Decoded)
        png_read_end(png, nullptr);
    return outcome;
}

Outcome PngDecoder::ReadIndexed(uint32_t width, uint32_t height, int depth, uint32_t passes, png_colorp palette,
                                int paletteCount, png_bytep alphas, int alphaCount)
{
    // The file's row must fit the image row before anything is allocated. For example, a depth-2
    // file 10 pixels wide has 3-byte rows and the 4-bit image row is 5 bytes, so it passes.
    if (image.GetRowSize() < png_get_rowbytes(png, info))
        return Outcome::Stopped;
    if (!image.Allocate())
        png_error(png, "no memory for the image");
    bool premultiply = (transform & DIVAImage::PREMULTIPLY_ALPHA) != 0;
    for (int i = 0; i < paletteCount; ++i) {
        // Entries beyond the tRNS count are opaque. The premultiply shift divides by 256, so red
        // 200 at alpha 128 becomes 100.
        uint32_t alpha = i < alphaCount ? alphas[i] : 255;
        uint32_t r = palette[i].red, g = palette[i].green, b = palette[i].blue;
        if (premultiply) {
            r = (r * alpha) >> 8;
            g = (g * alpha) >> 8;
            b = (b * alpha) >> 8;
        }
        // Packed as RGBA 8888 with red in the low byte.
        image.SetPaletteColor(uint32_t(i), r | g << 8 | b << 16 | alpha << 24);
    }
    // The file puts the first pixel in the high bits of a byte, the image in the low nibble.
    if (image.pixelFormat_ == PIXEL_FMT_INDEX_4 && depth == 4) {
        // packswap reverses the order of the nibbles in each byte, so 4-bit rows can be read
        // straight into the image.
        png_set_packswap(png);
    } else if (depth < 8) {
        // packing gives one byte per index. A 4-bit image then has to repack those bytes into
        // nibbles through a buffer.
        png_set_packing(png);
        if (image.pixelFormat_ == PIXEL_FMT_INDEX_4) {
            // update_info makes png_get_rowbytes report the row layout after the transforms just
            // set.
            png_read_update_info(png, info);
            return ReadBuffered(width, height, passes, RowKind::Nibbles, COLOR_FMT_A_8);
        }
    }
    png_read_update_info(png, info);
    // The check is repeated because packing may have widened the row.
    if (image.GetRowSize() < png_get_rowbytes(png, info))
        return Outcome::Stopped;
    ReadStraight(height, passes);
    return Outcome::Decoded;
}

Outcome PngDecoder::ReadTrueColor(uint32_t width, uint32_t height, uint32_t passes, ColorFormat natural)
{
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // Grey below 8 bits is scaled up to 8-bit samples; a low-depth palette only gets one byte per
    // index before becoming RGB.
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    else if (depth < 8)
        png_set_packing(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // The expansion matches the natural format chosen in Decode: RGBA when the file has tRNS,
        // otherwise RGB.
        png_set_palette_to_rgb(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
    }
    png_read_update_info(png, info);
    // libpng's transformed row must equal width x bytes of the natural format, for example 300
    // bytes for RGB 100 pixels wide. Any other layout stops before allocation, leaving the image
    // sized but without a bitmap.
    if (png_get_rowbytes(png, info) != uint64_t(width) * ColorFormatBytes(natural))
        return Outcome::Stopped;
    if (!image.Allocate())
        png_error(png, "no memory for the image");
    // A QUANTIZE format differs from the natural one and needs the conversion buffer.
    if (image.colorFormat_ != natural)
        return ReadBuffered(width, height, passes, RowKind::Colors, natural);
    ReadStraight(height, passes);
    // Premultiplying comes after the last pass, because earlier passes leave rows unfinished.
    if (transform & DIVAImage::PREMULTIPLY_ALPHA) {
        for (uint32_t y = 0; y < height; ++y)
            PremultiplyColorRun(image.Row(y), image.colorFormat_, width);
    }
    return Outcome::Decoded;
}

void PngDecoder::ReadStraight(uint32_t height, uint32_t passes)
{
    // Every pass reads each row into the same image row, which libpng combines with the pixels
    // already there. Rows below height are not touched.
    for (uint32_t pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(png, image.Row(y), nullptr);
}

// Rows that need converting: one row buffer, or the whole image when
// interlaced, since later passes fill in earlier rows.
Outcome PngDecoder::ReadBuffered(uint32_t width, uint32_t height, uint32_t passes, RowKind kind, ColorFormat natural)
{
    png_size_t rowBytes = png_get_rowbytes(png, info);
    bool whole = passes > 1;
    // calloc zeroes the buffer, so interlaced passes start from zeroed rows.
    rows = static_cast<uint8_t*>(std::calloc(whole ? height : 1, rowBytes));
    if (!rows)
        png_error(png, "no memory for the rows");
    // Indexed rows hold indices: their palette was premultiplied instead.
    bool premultiply = kind == RowKind::Colors && (transform & DIVAImage::PREMULTIPLY_ALPHA) != 0;
    auto convert = [&](uint32_t y, const uint8_t* row) {
        if (kind == RowKind::Nibbles)
            PackNibbles(image.Row(y), row, width);
        else
            ConvertColorRun(image.Row(y), image.colorFormat_, row, natural, width);
        if (premultiply)
            PremultiplyColorRun(image.Row(y), image.colorFormat_, width);
    };
    // Without interlacing one row buffer is reused: each row is read, then converted at once.
    if (!whole) {
        for (uint32_t y = 0; y < height; ++y) {
            png_read_row(png, rows, nullptr);
            convert(y, rows);
        }
        return Outcome::Decoded;
    }
    // With interlacing all passes finish first, then every row is converted.
    for (uint32_t pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(png, rows + rowBytes * y, nullptr);
    for (uint32_t y = 0; y < height; ++y)
        convert(y, rows + rowBytes * y);
    return Outcome::Decoded;
}

// --- JPEG -----------------------------------------------------------------------

struct JpegDecoder {
    DIVAImage& image;
    StreamBase& stream;
    uint32_t transform;
    // Zeroed so that libjpeg's fields start clear; created records whether jpeg_destroy_decompress
    // is needed.
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    JpegSource source{};
    bool created = false;
    uint8_t* row = nullptr;  // the quantised path's scanline (malloc)

    ~JpegDecoder()
    {
        std::free(row);
        // Frees the source buffer when a jump skipped term_source.
        std::free(source.buffer);
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }

    Outcome Decode();
};

Outcome JpegDecoder::Decode()
{
    // The error manager's error_exit jumps instead of exiting, and output_message writes to the
    // log. JpegErrorExit relies on output_message to log before it jumps.
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JpegErrorExit;
    errors.pub.output_message = JpegLogMessage;
    // Every libjpeg error after this point returns here as Failed, and the destructor cleans up.
    if (setjmp(errors.recovery))
        return Outcome::Failed;
    jpeg_create_decompress(&cinfo);
    created = true;
    source.pub.init_source = JpegInitStreamSource;
    source.pub.fill_input_buffer = JpegFillFromStream;
    source.pub.skip_input_data = JpegSkipInStream;
    // libjpeg's own handler for restart markers.
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = JpegTermStreamSource;
    source.stream = &stream;
    cinfo.src = &source.pub;

    // Requiring an image makes a tables-only stream an error.
    jpeg_read_header(&cinfo, TRUE);
    // Checked before jpeg_start_decompress, which sizes its buffers from the header.
    if (HeaderTooLarge(cinfo.image_width, cinfo.image_height)) {
        LogText(nullptr, "DIVAImage: JPEG: the image is too large");
        return Outcome::Failed;
    }
    // Sets output_width, output_height and the output colour space used below.
    jpeg_start_decompress(&cinfo);
    uint32_t width = cinfo.output_width, height = cinfo.output_height;
    bool padded = (transform & DIVAImage::POW_TWO) != 0;
    image.width_ = padded ? NextPowerOfTwo(width) : width;
    image.height_ = padded ? NextPowerOfTwo(height) : height;
    ColorFormat natural;
    if (cinfo.out_color_space == JCS_GRAYSCALE && cinfo.output_components == 1)
        natural = COLOR_FMT_A_8;
    else if (cinfo.out_color_space == JCS_RGB && cinfo.output_components == 3)
        natural = COLOR_FMT_RGB_888;
    else
        return Outcome::Stopped;
    image.pixelFormat_ = PIXEL_FMT_TRUECOLOR;
    // JPEG has no alpha, so QUANTIZE affects only RGB and maps it to RGB 565.
    image.colorFormat_ = natural == COLOR_FMT_RGB_888 && (transform & DIVAImage::QUANTIZE) ? COLOR_FMT_RGB_565 : natural;
    if (!image.Allocate()) {
        LogText(nullptr, "DIVAImage: JPEG: no memory for the image");
        return Outcome::Failed;
    }
    // The decoder's row is width x components bytes, which can differ from the image row when
    // POW_TWO pads it.
    uint64_t rowBytes = uint64_t(cinfo.output_components) * width;
    bool converted = image.colorFormat_ != natural;
    if (converted && !(row = static_cast<uint8_t*>(std::malloc(rowBytes)))) {
        LogText(nullptr, "DIVAImage: JPEG: no memory for a row");
        return Outcome::Failed;
    }
    while (cinfo.output_scanline < height) {
        uint32_t y = cinfo.output_scanline;
        // Scanlines go straight into the image row unless a conversion is needed; then they go
        // into the buffer first.
        JSAMPROW target = converted ? row : image.Row(y);
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1)
            break;
        if (converted)
            ConvertColorRun(image.Row(y), image.colorFormat_, row, natural, width);
    }
    jpeg_finish_decompress(&cinfo);
    // An inserted end-of-image marker means part of the picture was made up, so the result counts
    // as Failed and LoadJpeg clears the image.
    return source.endInserted ? Outcome::Failed : Outcome::Decoded;
}

// --- PNG writing ----------------------------------------------------------------

struct PngEncoder {
    // Like the decoders, this record owns libpng's write structs so that a jump leaves them for
    // the destructor.
    const DIVAImage& image;
    StreamBase& stream;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~PngEncoder()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }

    bool Encode(int colorType);
};

bool PngEncoder::Encode(int colorType)
{
    // Write errors jump silently to the setjmp below; PngWriteToStream raises them on a short
    // write.
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngWriteError, PngWarning);
    if (!png || !(info = png_create_info_struct(png)))
        return false;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &stream, PngWriteToStream, PngFlushToStream);
    // Always 8 bits per sample and no interlacing. The colour type is chosen by WritePng to match
    // the image's colour format.
    png_set_IHDR(png, info, image.Width(), image.Height(), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    uint64_t rowSize = image.GetRowSize();
    // Rows are taken at the image's row size, which for the three writable formats is width x
    // channels bytes.
    for (uint32_t y = 0; y < image.Height(); ++y)
        png_write_row(png, image.Bitmap() + rowSize * y);
    png_write_end(png, nullptr);
    return true;
}

// --- DIVAImage members ----------------------------------------------------------

bool StreamIsPng(StreamBase& stream)
{
    uint8_t bytes[8];
    // The signature is peeked rather than read, so on a seekable stream the decoder still sees it.
    return stream.PeekBytes(bytes, 8) == 8 && std::memcmp(bytes, kPngSignature, 8) == 0;
}

bool StreamIsJpeg(StreamBase& stream)
{
    uint8_t bytes[4];
    // FF D8 followed by FF E0 to FF EF.
    return stream.PeekBytes(bytes, 4) == 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF &&
           bytes[3] >= 0xE0 && bytes[3] <= 0xEF;
}

void DIVAImage::LoadFromFile(const char* path, uint32_t transform)
{
    // Cleared before opening, so a file that cannot be opened leaves the image empty.
    Clear();
    VfsFileStream file;
    if (file.Open(path, VfsFileStream::READ))
        LoadFromStream(file, transform);
}

void DIVAImage::LoadFromBuffer(LockedByteBuffer& buffer, uint32_t transform)
{
    LockedBytes bytes(buffer);
    FixedBufferStream stream;
    // The buffer's bytes are wrapped in a read-only stream, so buffers go through the same path as
    // files.
    stream.OpenReadOnly(bytes.Data(), bytes.Size());
    LoadFromStream(stream, transform);
}

void DIVAImage::LoadFromStream(StreamBase& stream, uint32_t transform)
{
    Clear();
    // A stream with neither signature leaves the image empty.
    if (StreamIsPng(stream))
        LoadPng(stream, transform);
    else if (StreamIsJpeg(stream))
        LoadJpeg(stream, transform);
}

bool DIVAImage::LoadPng(StreamBase& stream, uint32_t transform)
{
    Clear();
    // The decoder is a temporary, so libpng's structs and the row buffer are freed as soon as
    // Decode returns.
    Outcome outcome = PngDecoder{*this, stream, transform}.Decode();
    if (outcome == Outcome::Failed)
        Clear();
    return outcome == Outcome::Decoded;
}

bool DIVAImage::LoadJpeg(StreamBase& stream, uint32_t transform)
{
    Clear();
    Outcome outcome = JpegDecoder{*this, stream, transform}.Decode();
    if (outcome == Outcome::Failed)
        Clear();
    return outcome == Outcome::Decoded;
}

bool DIVAImage::CanWritePng() const
{
    // A 4-bit or 8-bit indexed image, an empty image or any other colour format is refused.
    return pixelFormat_ == PIXEL_FMT_TRUECOLOR && bitmap_ && width_ > 0 && height_ > 0 &&
           (colorFormat_ == COLOR_FMT_A_8 || colorFormat_ == COLOR_FMT_RGB_888 || colorFormat_ == COLOR_FMT_RGBA_8888);
}

bool DIVAImage::WritePng(StreamBase& stream) const
{
    if (!CanWritePng())
        return false;
    int colorType = colorFormat_ == COLOR_FMT_A_8       ? PNG_COLOR_TYPE_GRAY
                    : colorFormat_ == COLOR_FMT_RGB_888 ? PNG_COLOR_TYPE_RGB
                                                        : PNG_COLOR_TYPE_RGB_ALPHA;
    return PngEncoder{*this, stream}.Encode(colorType);
}

bool DIVAImage::WritePngFile(const char* path)
{
    if (!CanWritePng()) {
        // The log line gives the formats and notes whether pixels are missing.
        LogText(nullptr, "DIVAImage: \"%s\" not written: PNG cannot hold pixel format %u, colour format %u%s", path,
                pixelFormat_, colorFormat_, bitmap_ ? "" : " without pixels");
        return false;
    }
    VfsFileStream file;
    // Failing to open the file and failing to write it give the same log line.
    if (!file.Open(path, VfsFileStream::READ_WRITE_NEW) || !WritePng(file)) {
        LogText(nullptr, "DIVAImage: could not write the PNG file \"%s\"", path);
        return false;
    }
    return true;
}
