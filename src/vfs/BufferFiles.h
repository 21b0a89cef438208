#pragma once
// Locked byte buffers loaded from and saved to files of the virtual file
// system.

#include "util/LockedByteBuffer.h"

// False, with the bytes unchanged, when the file does not open.
bool LoadBufferFile(LockedByteBuffer& buffer, const char* path,
                    const LockedByteBuffer::WaitAbandoned& abandoned = nullptr);
// Replaces the file, making missing folders; true only when every byte was
// written.
bool SaveBufferFile(LockedByteBuffer& buffer, const char* path,
                    const LockedByteBuffer::WaitAbandoned& abandoned = nullptr);
