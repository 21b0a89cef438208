/*
 * Fills the buffer from getrandom. It loops because a call may return fewer bytes than asked, and
 * it retries calls that a signal interrupted.
 */
#include "platform/RandomBytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace platform {

bool FillRandomBytes(void* buffer, size_t count)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        ssize_t got = getrandom(bytes, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += got;
        count -= size_t(got);
    }
    return true;
}

}  // namespace platform
