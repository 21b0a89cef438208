#include "platform/ProcessInfo.h"

#include <cstdio>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

uint32_t CurrentProcessId() { return uint32_t(::getpid()); }

uint32_t CurrentThreadId() { return uint32_t(::syscall(SYS_gettid)); }

bool ComputerName(char* buffer, size_t size)
{
    if (size == 0)
        return false;
    // gethostname may truncate without a terminator; a name that fills the
    // buffer is treated as too long.
    std::memset(buffer, 0, size);
    if (::gethostname(buffer, size) != 0 || buffer[size - 1] != '\0') {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

// The first two fields of statm are the virtual size and the resident set,
// in pages.
bool ReadMemoryUse(uint64_t& virtualBytes, uint64_t& residentBytes)
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return false;
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return false;
    unsigned long long sizePages = 0, residentPages = 0;
    const bool read = std::fscanf(file, "%llu %llu", &sizePages, &residentPages) == 2;
    std::fclose(file);
    uint64_t size = 0, resident = 0;
    if (!read || __builtin_mul_overflow(uint64_t(sizePages), uint64_t(pageSize), &size) ||
        __builtin_mul_overflow(uint64_t(residentPages), uint64_t(pageSize), &resident))
        return false;
    virtualBytes = size;
    residentBytes = resident;
    return true;
}

}  // namespace platform
