/*
 * Each function pairs a LockedByteBuffer with a VfsFileStream: loading opens the file for reading
 * and gives the stream to the buffer, while saving gives the buffer a factory that opens the file
 * only when called.
 */
#include "vfs/BufferFiles.h"

#include "vfs/VfsFileStream.h"

bool LoadBufferFile(LockedByteBuffer& buffer, const char* path, const LockedByteBuffer::WaitAbandoned& abandoned)
{
    VfsFileStream file;
    return file.Open(path, VfsFileStream::READ) && buffer.Load(file, abandoned);
}

bool SaveBufferFile(LockedByteBuffer& buffer, const char* path, const LockedByteBuffer::WaitAbandoned& abandoned)
{
    return buffer.Save(
        [path]() -> std::unique_ptr<StreamBase> {
            auto file = std::make_unique<VfsFileStream>();
            if (!file->Open(path, VfsFileStream::READ_WRITE_NEW))
                return nullptr;
            return file;
        },
        abandoned);
}
