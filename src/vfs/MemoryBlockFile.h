#pragma once
// File callbacks through which minizip reads a zip archive held in memory.
// minizip passes the "file name" of its open call through to the open
// callback untouched; here it is a MemoryBlock describing the bytes. The block
// belongs to the caller, must outlive the unzFile, and is never freed here.

#include <cstdint>

#include <ioapi.h>
#include <unzip.h>

struct MemoryBlock {
    const uint8_t* base = nullptr;
    uint32_t size = 0;
};

struct MemoryBlockFile {
    const uint8_t* base = nullptr;
    const uint8_t* cursor = nullptr;
    uint32_t size = 0;
};

voidpf ZCALLBACK MemoryBlockOpen(voidpf opaque, const char* block, int mode);
uLong ZCALLBACK MemoryBlockRead(voidpf opaque, voidpf file, void* buffer, uLong size);
uLong ZCALLBACK MemoryBlockWrite(voidpf opaque, voidpf file, const void* buffer, uLong size);
long ZCALLBACK MemoryBlockTell(voidpf opaque, voidpf file);
long ZCALLBACK MemoryBlockSeek(voidpf opaque, voidpf file, uLong offset, int origin);
int ZCALLBACK MemoryBlockClose(voidpf opaque, voidpf file);
int ZCALLBACK MemoryBlockError(voidpf opaque, voidpf file);

void FillMemoryBlockFileFunctions(zlib_filefunc_def* functions);
// Opens the zip archive in block with minizip; null when it is not one.
unzFile OpenZipInMemory(const MemoryBlock& block);
