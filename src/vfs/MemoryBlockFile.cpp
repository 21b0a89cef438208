/*
 * Minizip ioapi callbacks that read a byte block held in memory. OpenZipInMemory passes the
 * address of a MemoryBlock where minizip expects a file name. MemoryBlockOpen copies the block's
 * base and size into a heap MemoryBlockFile with its own cursor. Read, Tell and Seek move that
 * cursor within [base, base + size], and Close deletes the MemoryBlockFile.
 */
#include "vfs/MemoryBlockFile.h"

#include <algorithm>
#include <cstring>

voidpf ZCALLBACK MemoryBlockOpen(voidpf opaque, const char* block, int mode)
{
    // Only read mode is accepted. A null base with a nonzero size is refused, while an empty block
    // opens with nothing to read.
    if (!block || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    const auto* memory = reinterpret_cast<const MemoryBlock*>(block);
    if (!memory->base && memory->size != 0)
        return nullptr;
    auto* file = new MemoryBlockFile;
    file->base = memory->base;
    file->cursor = memory->base;
    file->size = memory->size;
    return file;
}

uLong ZCALLBACK MemoryBlockRead(voidpf opaque, voidpf file, void* buffer, uLong size)
{
    auto* f = static_cast<MemoryBlockFile*>(file);
    // Reads are clipped to what remains: with size 100, the cursor at 90 and 20 bytes requested,
    // 10 are copied, and at the end 0 are copied.
    const uLong left = uLong(f->base + f->size - f->cursor);
    const uLong n = std::min(size, left);
    if (n > 0)
        std::memcpy(buffer, f->cursor, n);
    f->cursor += n;
    return n;
}

uLong ZCALLBACK MemoryBlockWrite(voidpf opaque, voidpf file, const void* buffer, uLong size)
{
    return size;
}

long ZCALLBACK MemoryBlockTell(voidpf opaque, voidpf file)
{
    const auto* f = static_cast<MemoryBlockFile*>(file);
    return long(f->cursor - f->base);
}

// -1 for an unknown origin, -2 for a target outside the block.
long ZCALLBACK MemoryBlockSeek(voidpf opaque, voidpf file, uLong offset, int origin)
{
    auto* f = static_cast<MemoryBlockFile*>(file);
    int64_t from;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: from = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: from = f->cursor - f->base; break;
    case ZLIB_FILEFUNC_SEEK_END: from = f->size; break;
    default: return -1;
    }
    // The offset arrives unsigned; a move backwards is its two's complement.
    int64_t target;
    // The target may equal size, the end of the block: with size 100, SEEK_END and offset 0 give
    // 100 and succeed, while offset 1 gives 101 and returns -2.
    if (__builtin_add_overflow(from, int64_t(offset), &target) || target < 0 || target > int64_t(f->size))
        return -2;
    f->cursor = f->base + target;
    return 0;
}

int ZCALLBACK MemoryBlockClose(voidpf opaque, voidpf file)
{
    delete static_cast<MemoryBlockFile*>(file);
    return 0;
}

int ZCALLBACK MemoryBlockError(voidpf opaque, voidpf file)
{
    return 0;
}

void FillMemoryBlockFileFunctions(zlib_filefunc_def* functions)
{
    functions->zopen_file = MemoryBlockOpen;
    functions->zread_file = MemoryBlockRead;
    functions->zwrite_file = MemoryBlockWrite;
    functions->ztell_file = MemoryBlockTell;
    functions->zseek_file = MemoryBlockSeek;
    functions->zclose_file = MemoryBlockClose;
    functions->zerror_file = MemoryBlockError;
    functions->opaque = nullptr;
}

unzFile OpenZipInMemory(const MemoryBlock& block)
{
    zlib_filefunc_def functions;
    FillMemoryBlockFileFunctions(&functions);
    return unzOpen2(reinterpret_cast<const char*>(&block), &functions);
}
