/*
 * Routes stdio-shaped calls on a VfsFile to one of two backends, chosen by isArchive: C stdio on a
 * FILE, or the ArchiveStream of an entry in a mounted archive. OpenOn resolves each path through
 * VirtualFileSystem and picks the backend. A path under no mount opens a real file, while a path
 * inside a mount opens a read-only stream. VfsOpen, VfsPopen and VfsTmpfile allocate handles, and
 * VfsClose frees them. VfsStartup wraps the C standard streams in process-wide handles, and
 * VfsShutdown releases them. On archive handles, writes fail with EBADF, and error, clearerr and
 * flush do nothing.
 */
#include "vfs/VfsFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/DiskFiles.h"
#include "vfs/MountableArchive.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// Null before VfsStartup and after VfsShutdown; VfsStdin, VfsStdout and VfsStderr return these
// pointers as they stand.
VfsFile* g_stdin = nullptr;
VfsFile* g_stdout = nullptr;
VfsFile* g_stderr = nullptr;

// The wrapper is neither a pipe nor an archive handle, so the C calls below act on the runtime's
// stream directly.
VfsFile* WrapStandard(FILE* file)
{
    auto* handle = new VfsFile;
    handle->file = file;
    return handle;
}

// Flushes before detaching, so buffered output reaches the stream. Clearing file keeps the VfsFile
// destructor from calling fclose on it.
void ReleaseStandard(VfsFile*& handle)
{
    if (!handle)
        return;
    std::fflush(handle->file);
    handle->file = nullptr;  // the C runtime's own stream stays open
    delete handle;
    handle = nullptr;
}

// Archive handles only read; writes on them fail with this error.
void RefuseWrite()
{
    errno = EBADF;
}

// A null mode counts as writing. For example, "r" and "rb" give false, while "rb+", "w" and "a"
// give true.
bool WritesOrUpdates(const char* mode)
{
    return !mode || mode[0] != 'r' || std::strchr(mode, '+') != nullptr;
}

// Opens path on handle: a real file outside the mounts, an archive stream
// inside one. Nothing is ever written into a mount.
bool OpenOn(VfsFile& handle, const char* path, const char* mode)
{
    // The path is made absolute once, so the mount lookup and the disk open both see the same
    // path.
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    const std::string p = vfs.GetAbsoluteFilePath(path);
    VirtualMount* mount = vfs.FindMount(p);
    if (!mount) {
        handle.file = platform::OpenFile(p.c_str(), mode);
        handle.isArchive = 0;
        return handle.file != nullptr;
    }
    if (WritesOrUpdates(mode)) {
        errno = EROFS;
        return false;
    }
    std::string local;
    // Both a LocalPath failure and a null stream from the archive end as ENOENT.
    if (mount->LocalPath(p, local))
        handle.stream = mount->archive->OpenStream(local);
    if (!handle.stream) {
        errno = ENOENT;
        return false;
    }
    handle.isArchive = 1;
    return true;
}

}  // namespace

VfsFile::VfsFile() = default;

// Only a FILE is closed here; an archive stream is freed by its unique_ptr. Pipes go through
// ClosePipe and everything else through fclose.
VfsFile::~VfsFile()
{
    if (file)
        isPipe ? platform::ClosePipe(file) : std::fclose(file);
}

// The file system is initialised first. Each guard keeps an existing wrapper, so a second call
// creates nothing new.
void VfsStartup()
{
    VirtualFileSystem::Instance().Init();
    if (!g_stderr)
        g_stderr = WrapStandard(stderr);
    if (!g_stdin)
        g_stdin = WrapStandard(stdin);
    if (!g_stdout)
        g_stdout = WrapStandard(stdout);
}

// After this call the standard accessors return null, which the Lua io layer reports as a closed
// file.
void VfsShutdown()
{
    VirtualFileSystem::Instance().Cleanup();
    ReleaseStandard(g_stderr);
    ReleaseStandard(g_stdin);
    ReleaseStandard(g_stdout);
}

VfsFile* VfsStdin() { return g_stdin; }
VfsFile* VfsStdout() { return g_stdout; }
VfsFile* VfsStderr() { return g_stderr; }

void* VfsMalloc(size_t size) { return std::malloc(size); }
void* VfsRealloc(void* pointer, size_t size) { return std::realloc(pointer, size); }

// Always reports success.
int VfsFree(void* pointer)
{
    std::free(pointer);
    return 0;
}

// A null path or mode gives null without setting errno. A failed open frees the handle, so the
// caller never owns a half-open one.
VfsFile* VfsOpen(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    auto* handle = new VfsFile;
    if (!OpenOn(*handle, path, mode)) {
        delete handle;
        return nullptr;
    }
    return handle;
}

// The result is that of fclose or ClosePipe, and 0 for null and archive handles. file is cleared
// before delete so the destructor cannot close it a second time; an archive stream is freed by the
// delete.
int VfsClose(VfsFile* file)
{
    if (!file)
        return 0;
    int result = 0;
    if (!file->isArchive && file->file)
        result = file->isPipe ? platform::ClosePipe(file->file) : std::fclose(file->file);
    file->file = nullptr;
    delete file;
    return result;
}

// On an archive, whole items are counted from the bytes read and a partial trailing item is
// dropped. For example, size 4 with 10 bytes available returns 2. A request of size 4 with a huge
// count is capped at 1073741823 items, which is 4294967292 bytes.
size_t VfsRead(void* buffer, size_t size, size_t count, VfsFile* file)
{
    if (!file)
        return 0;
    if (!file->isArchive)
        return file->file ? std::fread(buffer, size, count, file->file) : 0;
    if (size == 0)
        return 0;
    // Archive entries are below 4 GB; a larger request is cut to whole items.
    const size_t items = std::min(count, size_t(UINT32_MAX) / size);
    return file->stream->Read(buffer, uint32_t(items * size)) / size;
}

size_t VfsWrite(const void* data, size_t size, size_t count, VfsFile* file)
{
    if (!file)
        return 0;
    if (file->isArchive || !file->file) {
        RefuseWrite();
        return 0;
    }
    return std::fwrite(data, size, count, file->file);
}

// Any failure of an archive seek is reported as EINVAL with -1, like fseek's error return.
int VfsSeek(VfsFile* file, long offset, int whence)
{
    if (!file)
        return -1;
    if (!file->isArchive)
        return file->file ? std::fseek(file->file, offset, whence) : -1;
    if (file->stream->Seek(offset, whence) != 0) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

long VfsTell(VfsFile* file)
{
    if (!file)
        return -1;
    if (!file->isArchive)
        return file->file ? std::ftell(file->file) : -1;
    return long(file->stream->Tell());
}

int VfsEof(VfsFile* file)
{
    if (!file)
        return 0;
    if (!file->isArchive)
        return file->file ? std::feof(file->file) : 0;
    return file->stream->IsAtEnd();
}

// Archive streams keep no error flag, so for them the answer is always 0.
int VfsError(VfsFile* file)
{
    return file && !file->isArchive && file->file ? std::ferror(file->file) : 0;
}

void VfsClearerr(VfsFile* file)
{
    if (file && !file->isArchive && file->file)
        std::clearerr(file->file);
}

int VfsFlush(VfsFile* file)
{
    return file && !file->isArchive && file->file ? std::fflush(file->file) : 0;
}

// The -1 returned here equals EOF, which ReadFormats and the scanner compare against.
int VfsGetc(VfsFile* file)
{
    if (!file)
        return -1;
    if (!file->isArchive)
        return file->file ? std::fgetc(file->file) : -1;
    uint8_t byte;
    return file->stream->Read(&byte, 1) == 1 ? int(byte) : -1;
}

// EOF is refused, as ungetc does. For archives, only the low byte is pushed back and returned; for
// example, 0x141 becomes 0x41.
int VfsUngetc(int c, VfsFile* file)
{
    if (!file || c == EOF)
        return EOF;
    if (!file->isArchive)
        return file->file ? std::ungetc(c, file->file) : EOF;
    return file->stream->Ungetc(c & 0xFF) == 0 ? (c & 0xFF) : EOF;
}

int VfsPutc(int c, VfsFile* file)
{
    if (!file)
        return -1;
    if (file->isArchive || !file->file) {
        RefuseWrite();
        return -1;
    }
    return std::fputc(c, file->file);
}

// For archives, a size of 0 or 1 leaves no room for a byte and gives null. At most size - 1 bytes
// are stored, so size 5 stores up to 4 bytes and terminates at buffer[4].
char* VfsGets(char* buffer, int size, VfsFile* file)
{
    if (!file || !buffer)
        return nullptr;
    if (!file->isArchive)
        return file->file ? std::fgets(buffer, size, file->file) : nullptr;
    if (size <= 1)
        return nullptr;
    // As fgets: a zero byte is stored like any other, so a line may begin with one.
    const uint32_t stored = file->stream->ReadLine(buffer, uint32_t(size - 1));
    if (stored == 0)
        return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

int VfsVPrintf(VfsFile* file, const char* format, va_list args)
{
    if (!file)
        return -1;
    if (file->isArchive || !file->file) {
        RefuseWrite();
        return -1;
    }
    return std::vfprintf(file->file, format, args);
}

// With an archive handle the text is dropped and errno is left alone, unlike VfsPrintf, which
// reports EBADF.
void PrintfToFileOrConsole(VfsFile* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (!file)
        std::vprintf(format, args);
    else if (!file->isArchive)
        VfsVPrintf(file, format, args);
    va_end(args);
}

int VfsPrintf(VfsFile* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = VfsVPrintf(file, format, args);
    va_end(args);
    return result;
}

// Always reopens for binary reading. A real file is reopened on its resolved
// path, so a relative path means the same file as it did for VfsOpen.
int VfsReopen(const char* path, const char* mode, VfsFile* file)
{
    if (!file)
        return -1;
    // A real, non-pipe file is reopened in place with freopen, keeping the same FILE. If freopen
    // fails, file becomes null and the handle reads as closed.
    if (!file->isArchive && file->file && !file->isPipe) {
        const std::string p = VirtualFileSystem::Instance().GetAbsoluteFilePath(path);
        file->file = std::freopen(p.c_str(), "rb", file->file);
        return file->file ? 0 : -1;
    }
    // Pipes, archives and closed handles are emptied completely before OpenOn, so no flag from the
    // old state survives into the new one.
    if (file->file)
        file->isPipe ? platform::ClosePipe(file->file) : std::fclose(file->file);
    file->file = nullptr;
    file->isPipe = 0;
    file->isArchive = 0;
    file->stream.reset();
    return OpenOn(*file, path, "rb") ? 0 : -1;
}

// isPipe makes VfsClose and the destructor close this stream through ClosePipe.
VfsFile* VfsPopen(const char* command, const char* mode)
{
    FILE* pipe = platform::OpenPipe(command, mode);
    if (!pipe)
        return nullptr;
    auto* handle = new VfsFile;
    handle->file = pipe;
    handle->isPipe = 1;
    return handle;
}

VfsFile* VfsTmpfile()
{
    FILE* temporary = std::tmpfile();
    if (!temporary)
        return nullptr;
    auto* handle = new VfsFile;
    handle->file = temporary;
    return handle;
}

// exists is cleared first, so every early return leaves it 0 unless something was found.
int VfsStat(const char* path, VfsStatRecord& record)
{
    record.exists = 0;
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    std::string p = vfs.GetAbsoluteFilePath(path);
    // Inside a mount the archive answers. A path it cannot map returns 0 with exists 0, meaning
    // "not there" rather than an error.
    if (VirtualMount* mount = vfs.FindMount(p)) {
        std::string local;
        if (!p.empty() && mount->LocalPath(p, local))
            return mount->archive->Stat(local, record);
        return 0;
    }
    // A trailing slash is stripped for the disk query, but "/" itself is kept.
    if (p.size() > 1 && p.back() == '/')
        p.pop_back();
    platform::DiskStat st;
    if (platform::StatPath(p.c_str(), st) != 0)
        return -1;
    record.exists = 1;
    record.isDirectory = st.isDirectory ? 1 : 0;
    record.creationTime = st.creationTime;
    record.modificationTime = st.modificationTime;
    record.accessTime = st.accessTime;
    // Disk sizes above 32 bits are truncated to fit the record.
    record.size = uint32_t(st.size);
    return 0;
}
