#pragma once
// Little-endian accessors for bytes read from files, packages and streams.
// Always through memcpy: never cast a pointer into loaded or mapped bytes.

#include <cstdint>
#include <cstring>

inline uint16_t LoadLE16(const void* p)
{
    uint8_t b[2];
    std::memcpy(b, p, 2);
    return uint16_t(b[0] | (b[1] << 8));
}

inline uint32_t LoadLE32(const void* p)
{
    uint8_t b[4];
    std::memcpy(b, p, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

inline uint64_t LoadLE64(const void* p)
{
    return uint64_t(LoadLE32(p)) | (uint64_t(LoadLE32(static_cast<const uint8_t*>(p) + 4)) << 32);
}

inline float LoadLEFloat(const void* p)
{
    uint32_t bits = LoadLE32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

inline double LoadLEDouble(const void* p)
{
    uint64_t bits = LoadLE64(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

inline void StoreLE16(void* p, uint16_t v)
{
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::memcpy(p, b, 2);
}

inline void StoreLE32(void* p, uint32_t v)
{
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::memcpy(p, b, 4);
}

inline void StoreLE64(void* p, uint64_t v)
{
    StoreLE32(p, uint32_t(v));
    StoreLE32(static_cast<uint8_t*>(p) + 4, uint32_t(v >> 32));
}

inline void StoreLEFloat(void* p, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    StoreLE32(p, bits);
}

inline void StoreLEDouble(void* p, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    StoreLE64(p, bits);
}

// Converts a double to an integer type without undefined behaviour: truncates
// toward zero, NaN gives 0, out-of-range values wrap modulo 2^64 like the
// two's-complement conversion of the truncated value would.
inline uint64_t TruncateToU64Bits(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 18446744073709551616.0 || v <= -9223372036854775808.0 * 2.0)
        return 0;
    if (v >= 0)
        return v >= 9223372036854775808.0 ? uint64_t(v) : uint64_t(int64_t(v));
    return uint64_t(int64_t(v < -9223372036854775808.0 ? -9223372036854775808.0 : v));
}

// Narrows a double to float as IEEE round-to-nearest does, without the
// undefined conversion of values beyond float range: those round to the
// largest float or to infinity.
inline float NarrowToFloat(double v)
{
    constexpr double kLargest = 3.4028234663852886e38;         // FLT_MAX
    constexpr double kOverflow = 3.4028235677973366e38;        // FLT_MAX + half an ulp
    if (v > kLargest)
        return v >= kOverflow ? __builtin_inff() : float(kLargest);
    if (v < -kLargest)
        return v <= -kOverflow ? -__builtin_inff() : -float(kLargest);
    return float(v);
}
