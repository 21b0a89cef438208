#pragma once
// The operating system's cryptographic random source.

#include <cstddef>

namespace platform {

// Fills all `count` bytes; false when the source failed.
bool FillRandomBytes(void* buffer, size_t count);

}  // namespace platform
