#pragma once
// Identity of the running process, thread and machine, and the process's
// memory figures.

#include <cstddef>
#include <cstdint>

namespace platform {

uint32_t CurrentProcessId();
uint32_t CurrentThreadId();
// The machine's name, when it fits in `size` bytes with its terminator.
bool ComputerName(char* buffer, size_t size);

// The process's virtual size and resident set, in bytes; false when the
// system does not say.
bool ReadMemoryUse(uint64_t& virtualBytes, uint64_t& residentBytes);

}  // namespace platform
