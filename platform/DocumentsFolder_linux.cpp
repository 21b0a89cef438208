#include "platform/DocumentsFolder.h"

#include <cstdlib>

#include <sys/stat.h>

namespace platform {

namespace {

// A relative value would name a folder that moves with the working directory,
// so only absolute ones count.
bool IsAbsoluteSetting(const char* value)
{
    return value && value[0] == '/';
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string DocumentsFolder()
{
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    if (IsAbsoluteSetting(documents))
        return WithoutTrailingSlashes(documents);
    const char* home = std::getenv("HOME");
    if (IsAbsoluteSetting(home))
        return WithoutTrailingSlashes(home) + "/Documents";
    return std::string();
}

bool MakeFolder(const std::string& path)
{
    struct stat st;
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
