#include "platform/ProcessInfo.h"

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

}  // namespace platform
