#include "platform/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

uint64_t PageSize()
{
    static const uint64_t size = uint64_t(sysconf(_SC_PAGESIZE));
    return size;
}

// Bounds of the addresses a process may map: the kernel's lowest mappable
// address and the top of the user half of a 47-bit address space.
constexpr uint64_t kLowestAddressFallback = 0x10000;
constexpr uint64_t kUserSpaceTop = uint64_t(1) << 47;

uint64_t LowestMappableAddress()
{
    uint64_t lowest = kLowestAddressFallback;
    if (FILE* f = std::fopen("/proc/sys/vm/mmap_min_addr", "r")) {
        uint64_t value = 0;
        if (std::fscanf(f, "%" SCNu64, &value) == 1 && value != 0)
            lowest = value;
        std::fclose(f);
    }
    return lowest;
}

}  // namespace

MapHandle OpenFileForMapping(const char* path, uint32_t& error)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = uint32_t(errno);
        return kInvalidMapHandle;
    }
    // Only regular files can be mapped.
    struct stat st;
    int failure = 0;
    if (::fstat(fd, &st) != 0)
        failure = errno;
    else if (S_ISDIR(st.st_mode))
        failure = EISDIR;
    else if (!S_ISREG(st.st_mode))
        failure = EINVAL;
    if (failure != 0) {
        error = uint32_t(failure);
        ::close(fd);
        return kInvalidMapHandle;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    return fd;
}

MapHandle CreateFileMapping(MapHandle file, uint32_t& error)
{
    // The system needs no mapping object: a descriptor of its own keeps the
    // mapping's lifetime apart from the file's.
    const int fd = ::fcntl(int(file), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        error = uint32_t(errno);
        return kInvalidMapHandle;
    }
    return fd;
}

bool GetMappedFileSize(MapHandle file, uint64_t& size)
{
    struct stat st;
    if (::fstat(int(file), &st) != 0)
        return false;
    size = uint64_t(st.st_size);
    return true;
}

void CloseMapHandle(MapHandle handle)
{
    if (handle != kInvalidMapHandle)
        ::close(int(handle));
}

const uint8_t* MapFileView(MapHandle mapping, uint64_t offset, uint64_t size, uint32_t& error)
{
    uint64_t fileSize = 0;
    if (!GetMappedFileSize(mapping, fileSize)) {
        error = uint32_t(errno);
        return nullptr;
    }
    // Pages past the file's end fault when touched: refuse them up front.
    if (size == 0 || offset > fileSize || size > fileSize - offset) {
        error = uint32_t(EINVAL);
        return nullptr;
    }
    const uint64_t lead = offset % PageSize();
    void* base = ::mmap(nullptr, size_t(size + lead), PROT_READ, MAP_SHARED, int(mapping), off_t(offset - lead));
    if (base == MAP_FAILED) {
        error = uint32_t(errno);
        return nullptr;
    }
    return static_cast<const uint8_t*>(base) + lead;
}

void UnmapFileView(const uint8_t* base, uint64_t size)
{
    if (base == nullptr)
        return;
    // A view starts as far into its page as its offset was.
    const uint64_t lead = reinterpret_cast<uintptr_t>(base) % PageSize();
    ::munmap(const_cast<uint8_t*>(base - lead), size_t(size + lead));
}

uint32_t ReadFileAt(MapHandle file, uint64_t offset, void* dest, uint32_t n)
{
    uint8_t* out = static_cast<uint8_t*>(dest);
    uint32_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(int(file), out + got, n - got, off_t(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += uint32_t(r);
    }
    return got;
}

uint64_t AllocationGranularity()
{
    return PageSize();
}

uint64_t LargestFreeAddressRange()
{
    // The gaps between the process's mappings, within the user half.
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return 0;
    uint64_t largest = 0;
    uint64_t previousEnd = LowestMappableAddress();
    char* line = nullptr;
    size_t capacity = 0;
    while (::getline(&line, &capacity, maps) > 0) {
        uint64_t start = 0, end = 0;
        if (std::sscanf(line, "%" SCNx64 "-%" SCNx64, &start, &end) != 2)
            continue;
        if (start >= kUserSpaceTop)
            break;
        if (start > previousEnd && start - previousEnd > largest)
            largest = start - previousEnd;
        if (end > previousEnd)
            previousEnd = end;
    }
    std::free(line);
    std::fclose(maps);
    if (kUserSpaceTop > previousEnd && kUserSpaceTop - previousEnd > largest)
        largest = kUserSpaceTop - previousEnd;
    return largest;
}

}  // namespace platform
