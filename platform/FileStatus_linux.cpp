/*
 * Asks stat whether the path exists and names anything but a directory; a null path answers false
 * without calling stat.
 */
#include "platform/FileStatus.h"

#include <sys/stat.h>

bool IsRegularFile(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}
