#pragma once
// Test data for the compression streams: reproducible bytes and their raw
// deflate made with zlib directly, independent of the engine's code.

#include <cstddef>
#include <cstdint>
#include <vector>

// n bytes that compress somewhat but not trivially (text-like runs and noise).
std::vector<uint8_t> MixedBytes(size_t n, uint32_t seed = 1);

// Raw deflate (window bits -15, level 9) of the bytes.
std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& bytes);

// Raw inflate of the bytes; empty when zlib reports an error.
std::vector<uint8_t> RawInflate(const std::vector<uint8_t>& bytes);
