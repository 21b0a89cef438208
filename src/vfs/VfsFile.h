#pragma once
// The file handle of the virtual file system and the stdio-shaped functions
// that work on it. A handle holds either a C file on the real disk or a
// stream over an entry of a mounted archive; archive handles only read.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>

class ArchiveStream;

struct VfsFile {
    VfsFile();
    ~VfsFile();
    VfsFile(const VfsFile&) = delete;
    VfsFile& operator=(const VfsFile&) = delete;

    uint8_t isArchive = 0;  // 1: stream is set; 0: file is set (or nothing after a failed open)
    uint8_t isPipe = 0;     // file came from VfsPopen and is closed with the pipe's close
    FILE* file = nullptr;
    std::unique_ptr<ArchiveStream> stream;
};

struct VfsStatRecord {
    int32_t exists = 0;
    int32_t isDirectory = 0;
    int64_t creationTime = 0;
    int64_t modificationTime = 0;
    int64_t accessTime = 0;
    uint32_t size = 0;
};

// Start and end of the process-wide layer (host API).
void VfsStartup();
void VfsShutdown();

// The standard handles made by VfsStartup; null outside Startup/Shutdown.
VfsFile* VfsStdin();
VfsFile* VfsStdout();
VfsFile* VfsStderr();

void* VfsMalloc(size_t size);
void* VfsRealloc(void* pointer, size_t size);
int VfsFree(void* pointer);

VfsFile* VfsOpen(const char* path, const char* mode);
int VfsClose(VfsFile* file);
size_t VfsRead(void* buffer, size_t size, size_t count, VfsFile* file);
size_t VfsWrite(const void* data, size_t size, size_t count, VfsFile* file);
int VfsSeek(VfsFile* file, long offset, int whence);
long VfsTell(VfsFile* file);
int VfsEof(VfsFile* file);
int VfsError(VfsFile* file);
void VfsClearerr(VfsFile* file);
int VfsFlush(VfsFile* file);
int VfsGetc(VfsFile* file);
int VfsUngetc(int c, VfsFile* file);
int VfsPutc(int c, VfsFile* file);
char* VfsGets(char* buffer, int size, VfsFile* file);
int VfsPrintf(VfsFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
int VfsVPrintf(VfsFile* file, const char* format, va_list args);
// To the standard output with no file, to a real file, and nowhere for an
// archive entry (archives are read-only).
void PrintfToFileOrConsole(VfsFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
int VfsReopen(const char* path, const char* mode, VfsFile* file);
VfsFile* VfsPopen(const char* command, const char* mode);
VfsFile* VfsTmpfile();

// 0 when the query could be answered (record.exists says whether the path
// names something), -1 when a real path cannot be examined.
int VfsStat(const char* path, VfsStatRecord& record);
