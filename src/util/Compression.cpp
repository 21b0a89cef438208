/*
 * Runs zlib's raw deflate and inflate (negative window bits, so no zlib header or checksum)
 * between two streams in 16384-byte chunks, and wraps either conversion to turn a memory block
 * into a byte array. Each chunk read is fed to zlib, and the output buffer is drained to the
 * target until zlib leaves it partly empty. ZpipeErrorText gives the message for a zlib result
 * code.
 */
#include "util/Compression.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <new>

#include "util/FixedBufferStream.h"
#include "util/MemoryStream.h"

namespace {

constexpr uint32_t kChunk = 16384;
constexpr int kWindowBits = -15;
constexpr int kLevel = 9;
constexpr int kMemLevel = 7;

// Runs one of the stream conversions into a memory stream and, on success,
// replaces the array with its bytes.
int ConvertToArray(int (*convert)(StreamBase&, StreamBase&), const void* data, uint32_t length,
                   DynArray<uint8_t>& array)
{
    FixedBufferStream in;
    in.OpenReadOnly(data, length);
    MemoryStream out;
    const int result = convert(in, out);
    // A failed conversion returns before the array is touched, which keeps it as it was.
    if (result != 0)
        return result;
    DynArray<uint8_t> bytes;
    // An allocation failure is reported as Z_MEM_ERROR instead of escaping as an exception.
    try {
        bytes.Init(out.GetLength());
    } catch (const std::bad_alloc&) {
        return Z_MEM_ERROR;
    }
    out.SetCursor(0);
    if (out.ReadBytes(bytes.Data(), bytes.Count()) != bytes.Count())
        return Z_MEM_ERROR;
    array = std::move(bytes);
    return 0;
}

}  // namespace

int DeflateBetweenStreams(StreamBase& in, StreamBase& out)
{
    z_stream z{};
    int result = deflateInit2(&z, kLevel, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY);
    if (result != Z_OK)
        return result;
    std::unique_ptr<uint8_t[]> input(new uint8_t[kChunk]);
    std::unique_ptr<uint8_t[]> output(new uint8_t[kChunk]);
    int flush;
    do {
        const uint32_t got = in.ReadBytes(input.get(), kChunk);
        // A read of nothing ends the input too: a source whose length is
        // unknown never reports its end.
        flush = (in.IsAtEnd() || got == 0) ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = input.get();
        z.avail_in = got;
        do {
            z.next_out = output.get();
            z.avail_out = kChunk;
            result = deflate(&z, flush);
            if (result == Z_STREAM_ERROR) {
                deflateEnd(&z);
                return result;
            }
            const uint32_t produced = kChunk - z.avail_out;
            if (out.WriteBytes(output.get(), produced) != produced) {
                deflateEnd(&z);
                return -1;
            }
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return 0;
}

int InflateBetweenStreams(StreamBase& in, StreamBase& out)
{
    z_stream z{};
    int result = inflateInit2(&z, kWindowBits);
    if (result != Z_OK)
        return result;
    std::unique_ptr<uint8_t[]> input(new uint8_t[kChunk]);
    std::unique_ptr<uint8_t[]> output(new uint8_t[kChunk]);
    do {
        const uint32_t got = in.ReadBytes(input.get(), kChunk);
        // Running out of input before Z_STREAM_END leaves the loop with a result that the final
        // return turns into Z_DATA_ERROR; empty input ends up there too.
        if (got == 0)
            break;
        z.next_in = input.get();
        z.avail_in = got;
        do {
            z.next_out = output.get();
            z.avail_out = kChunk;
            result = inflate(&z, Z_NO_FLUSH);
            // A dictionary request cannot be met here, so it is treated as bad data.
            if (result == Z_NEED_DICT)
                result = Z_DATA_ERROR;
            // Z_BUF_ERROR is not among these: it only means no progress was possible with the
            // buffers given, and the loops go on.
            if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) {
                inflateEnd(&z);
                return result;
            }
            const uint32_t produced = kChunk - z.avail_out;
            if (out.WriteBytes(output.get(), produced) != produced) {
                inflateEnd(&z);
                return -1;
            }
        } while (z.avail_out == 0);
    } while (result != Z_STREAM_END);
    inflateEnd(&z);
    return result == Z_STREAM_END ? 0 : Z_DATA_ERROR;
}

int DeflateToArray(const void* data, uint32_t length, DynArray<uint8_t>& array)
{
    return ConvertToArray(DeflateBetweenStreams, data, length, array);
}

int InflateToArray(const void* data, uint32_t length, DynArray<uint8_t>& array)
{
    return ConvertToArray(InflateBetweenStreams, data, length, array);
}

const char* ZpipeErrorText(int code)
{
    std::fputs("zpipe: ", stderr);
    switch (code) {
    case Z_VERSION_ERROR:
        return "zpipe: zlib version mismatch!";
    case Z_MEM_ERROR:
        return "zpipe: out of memory";
    case Z_DATA_ERROR:
        return "zpipe: invalid or incomplete deflate data";
    case Z_STREAM_ERROR:
        return "zpipe: invalid compression level";
    case Z_ERRNO:
        // Z_ERRNO names no stream, so the error flags of the C standard streams choose the
        // message; with neither set it reads as ok, like unknown codes.
        if (std::ferror(stdin))
            return "zpipe: error reading stdin";
        if (std::ferror(stdout))
            return "zpipe: error writing stdout";
        return "zpipe: ok";
    default:
        return "zpipe: ok";
    }
}
