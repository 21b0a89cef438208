// Inflate and Base64 decoding, as two targets. The input is the encoded
// bytes, read whole and from places reached by seeking through the filter
// stream, and converted as data buffers convert them (and, for inflate, into
// an array). The results must agree with each other and, for inflate, with
// zlib's. The input also goes the other way: encoded by the engine and
// decoded again, it must come back unchanged.

#include <zlib.h>

#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "support/DeflateFixtures.h"
#include "util/Base64DecodeStream.h"
#include "util/Compression.h"
#include "util/FixedBufferStream.h"
#include "util/InflateStream.h"
#include "util/LockedByteBuffer.h"

namespace {

// Deflate reaches about 1000:1; reading stops here, and output beyond the
// seek limit is not read again after seeks (each backward one inflates anew).
constexpr size_t kReadLimit = 4 << 20;
constexpr size_t kSeekLimit = 256 << 10;

std::string ReadWhole(StreamBase& stream)
{
    std::string out;
    char chunk[1500];  // not a multiple of any block size
    while (out.size() < kReadLimit) {
        const uint32_t got = stream.ReadBytes(chunk, sizeof chunk);
        if (got == 0)
            break;
        out.append(chunk, got);
    }
    return out;
}

// Seeks back, forwards across blocks and to the end; every read agrees with
// the whole one.
void ReadAfterSeeks(StreamBase& stream, const std::string& whole)
{
    for (size_t at : {whole.size() / 2, size_t(0), whole.size() - whole.size() / 3, size_t(2047), whole.size()}) {
        if (at > whole.size() || stream.SetCursor(uint32_t(at)) != 0)
            continue;
        char piece[3000];
        const uint32_t got = stream.ReadBytes(piece, sizeof piece);
        FuzzExpect(whole.compare(at, got, piece, got) == 0, "a read after a seek differs from the whole read");
    }
}

std::string BufferBytes(LockedByteBuffer& buffer)
{
    uint32_t size = 0;
    const uint8_t* bytes = buffer.Lock(size);
    std::string out(reinterpret_cast<const char*>(bytes), size);
    buffer.Unlock();
    return out;
}

// zlib's raw inflate of the whole input; false unless the stream ended.
bool ZlibInflate(const uint8_t* data, size_t size, std::string& out)
{
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    int result;
    do {
        char chunk[16384];
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
    } while (result == Z_OK && out.size() < kReadLimit);
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

void RunInflate(const uint8_t* data, size_t size)
{
    std::string expected;
    const bool complete = ZlibInflate(data, size, expected);

    FixedBufferStream source;
    source.OpenReadOnly(data, uint32_t(size));
    InflateStream stream;
    FuzzExpect(stream.Open(&source), "the inflate stream does not open");
    const std::string whole = ReadWhole(stream);
    if (complete)
        FuzzExpect(whole == expected, "the inflate stream differs from zlib");
    if (whole.size() < kSeekLimit)
        ReadAfterSeeks(stream, whole);
    stream.Close();

    LockedByteBuffer buffer;
    buffer.SetBytes(data, uint32_t(size));
    if (buffer.Inflate(-15) && complete)
        FuzzExpect(BufferBytes(buffer) == expected, "an inflated data buffer differs from zlib");

    DynArray<uint8_t> array;
    const int result = InflateToArray(data, uint32_t(size), array);
    FuzzExpect((result == 0) == complete, "the array inflate and zlib disagree about the stream's end");
    if (result == 0)
        FuzzExpect(std::string_view(reinterpret_cast<const char*>(array.Data()), array.Count()) == expected,
                   "the array inflate differs from zlib");

    LockedByteBuffer roundTrip;
    roundTrip.SetBytes(data, uint32_t(size));
    FuzzExpect(roundTrip.Deflate(9, -15) && roundTrip.Inflate(-15), "a deflate round trip fails");
    FuzzExpect(BufferBytes(roundTrip) == std::string_view(reinterpret_cast<const char*>(data), size),
               "a deflate round trip changes the bytes");
}

void RunBase64(const uint8_t* data, size_t size)
{
    FixedBufferStream source;
    source.OpenReadOnly(data, uint32_t(size));
    Base64DecodeStream stream;
    FuzzExpect(stream.Open(&source), "the Base64 stream does not open");
    const std::string whole = ReadWhole(stream);
    ReadAfterSeeks(stream, whole);
    stream.Close();

    LockedByteBuffer buffer;
    buffer.SetBytes(data, uint32_t(size));
    if (buffer.Base64Decode())
        FuzzExpect(BufferBytes(buffer) == whole, "a decoded data buffer differs from the stream");

    LockedByteBuffer roundTrip;
    roundTrip.SetBytes(data, uint32_t(size));
    FuzzExpect(roundTrip.Base64Encode() && roundTrip.Base64Decode(), "a Base64 round trip fails");
    FuzzExpect(BufferBytes(roundTrip) == std::string_view(reinterpret_cast<const char*>(data), size),
               "a Base64 round trip changes the bytes");
}

std::vector<FuzzSeed> InflateSeeds()
{
    FuzzBytes cut = RawDeflate(MixedBytes(6000, 3));
    cut.resize(cut.size() / 2);
    return {
        {"mixed", RawDeflate(MixedBytes(5000))},
        {"one-block", RawDeflate(MixedBytes(2048, 2))},
        {"repeats", RawDeflate(std::vector<uint8_t>(20000, 'a'))},
        {"empty", RawDeflate({})},
        {"cut", cut},
        {"trailing", [] {
             FuzzBytes bytes = RawDeflate(MixedBytes(100, 4));
             bytes.insert(bytes.end(), {1, 2, 3, 4});
             return bytes;
         }()},
    };
}

std::vector<FuzzSeed> Base64Seeds()
{
    return {
        {"text", BytesOf("aGVsbG8gd29ybGQ=")},
        {"padding", BytesOf("YQ==YWI=YWJj")},
        {"long", BytesOf(std::string(3000, 'Q') + "AB==")},
        {"broken", BytesOf("ab$d\n\r=x")},
        {"short", BytesOf("YW")},
    };
}

}  // namespace

CORVANTA_FUZZ_TARGET(inflate, RunInflate, InflateSeeds)
CORVANTA_FUZZ_TARGET(base64, RunBase64, Base64Seeds)
