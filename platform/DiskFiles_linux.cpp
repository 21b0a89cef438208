/*
 * POSIX versions of the disk calls. Each int-returning call maps success to 0 and failure to -1,
 * leaving errno as the system call set it. DirectorySearch holds an opendir handle: Start opens it
 * once, Next yields entries until readdir returns null, and the destructor closes it.
 */
#include "platform/DiskFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

bool GetCurrentDir(std::string& out)
{
    // A current path longer than 4095 bytes makes getcwd fail, so the call answers false.
    std::vector<char> buffer(4096);
    if (!getcwd(buffer.data(), buffer.size()))
        return false;
    out = buffer.data();
    return true;
}

int ChangeDir(const char* path)
{
    return chdir(path) == 0 ? 0 : -1;
}

int MakeDir(const char* path)
{
    // The 0777 mode is reduced by the process's umask.
    return mkdir(path, 0777) == 0 ? 0 : -1;
}

int StatPath(const char* path, DiskStat& out)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return -1;
    out.isDirectory = S_ISDIR(st.st_mode);
    // Linux stat has no creation time, so the status-change time stands in.
    out.creationTime = int64_t(st.st_ctime);
    out.modificationTime = int64_t(st.st_mtime);
    out.accessTime = int64_t(st.st_atime);
    out.size = uint64_t(st.st_size);
    return 0;
}

int RemovePath(const char* path)
{
    return std::remove(path) == 0 ? 0 : -1;
}

int RemoveDir(const char* path)
{
    return rmdir(path) == 0 ? 0 : -1;
}

bool IsSymbolicLink(const char* path)
{
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

int RenamePath(const char* from, const char* to)
{
    return std::rename(from, to) == 0 ? 0 : -1;
}

FILE* OpenFile(const char* path, const char* mode)
{
    FILE* file = std::fopen(path, mode);
    struct stat st;
    // fopen can succeed on a folder opened for reading; fstat catches that case, and the file is
    // closed before EISDIR is reported.
    if (file && fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

FILE* OpenPipe(const char* command, const char* mode)
{
    return popen(command, mode);
}

int ClosePipe(FILE* pipe)
{
    return pclose(pipe);
}

DirectorySearch::~DirectorySearch()
{
    if (handle_)
        closedir(static_cast<DIR*>(handle_));
}

bool DirectorySearch::Start(const std::string& directory)
{
    // Calling Start on a search that has already started keeps the first folder and returns true.
    if (handle_)
        return true;
    directory_ = directory;
    handle_ = opendir(directory.c_str());
    return handle_ != nullptr;
}

bool DirectorySearch::Next(std::string& name, bool& isDirectory)
{
    if (!handle_)
        return false;
    // Reset so that a caller can tell the end of the folder (errno 0) apart from a read error.
    errno = 0;
    const dirent* entry = readdir(static_cast<DIR*>(handle_));
    if (!entry)
        return false;
    name = entry->d_name;
    // Links and untyped entries fall through to stat, which follows the link; a broken link or a
    // failed stat counts as not a folder.
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) {
        isDirectory = entry->d_type == DT_DIR;
        return true;
    }
    // Links and file systems without types: ask for the target's kind.
    std::string full = directory_;
    if (!full.empty() && full.back() != '/')
        full += '/';
    full += name;
    struct stat st;
    isDirectory = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return true;
}

}  // namespace platform
