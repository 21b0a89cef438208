/*
 * Makes reproducible test bytes from a linear congruential generator and wraps zlib's raw deflate
 * and inflate. Window bits of -15 mean no zlib header or checksum is written or expected.
 */
#include "support/DeflateFixtures.h"

#include <zlib.h>

std::vector<uint8_t> MixedBytes(size_t n, uint32_t seed)
{
    std::vector<uint8_t> bytes(n);
    uint32_t state = seed;
    for (size_t i = 0; i < n; ++i) {
        // The state wraps modulo 2^32. Its top four bits pick the branch: values 0 to 2 (3 in 16)
        // give the byte from bits 16 to 23, and the rest give one of the six letters a to f.
        state = state * 1664525u + 1013904223u;
        // Mostly a small alphabet with repeats, sometimes any byte.
        bytes[i] = (state >> 28) < 3 ? uint8_t(state >> 16) : uint8_t('a' + (state >> 24) % 6);
    }
    return bytes;
}

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& bytes)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst case for this input size, so the single Z_FINISH call below can
    // finish the stream; 16 bytes are spare.
    std::vector<uint8_t> out(deflateBound(&z, uLong(bytes.size())) + 16);
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = uInt(bytes.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // total_out is the number of bytes actually written.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> RawInflate(const std::vector<uint8_t>& bytes)
{
    z_stream z{};
    inflateInit2(&z, -15);
    std::vector<uint8_t> out;
    uint8_t buf[4096];
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = uInt(bytes.size());
    int r;
    // Drains output in 4096-byte chunks while inflate returns Z_OK. Z_STREAM_END or any error ends
    // the loop.
    do {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    } while (r == Z_OK);
    inflateEnd(&z);
    // Only a complete stream keeps its output. Truncated, corrupt or empty input ends without
    // Z_STREAM_END and gives an empty result.
    if (r != Z_STREAM_END)
        out.clear();
    return out;
}
