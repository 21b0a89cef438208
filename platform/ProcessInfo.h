#pragma once
// Identity of the running process, thread and machine.

#include <cstddef>
#include <cstdint>

namespace platform {

uint32_t CurrentProcessId();
uint32_t CurrentThreadId();
// The machine's name, when it fits in `size` bytes with its terminator.
bool ComputerName(char* buffer, size_t size);

}  // namespace platform
