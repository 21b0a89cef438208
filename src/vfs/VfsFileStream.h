#pragma once
// A byte stream over a file opened through the virtual file system: a real
// file in one of six open modes, or, for reading, an entry of a mounted
// archive.

#include <cstdint>

#include "util/StreamBase.h"
#include "vfs/VfsFile.h"

class VfsFileStream : public StreamBase {
public:
    // Open modes, numbered as scripts see them.
    static constexpr uint32_t APPEND = 0;             // "a+"
    static constexpr uint32_t READ = 1;               // "rb"
    static constexpr uint32_t READ_WRITE = 2;         // "rb+"
    static constexpr uint32_t READ_WRITE_AFFIRM = 3;  // "rb+", or "wb+" in new folders when missing
    static constexpr uint32_t READ_WRITE_NEW = 4;     // "wb+" in new folders
    static constexpr uint32_t WRITE = 5;              // "rb+": an existing file, not emptied

    VfsFileStream() = default;
    ~VfsFileStream() override;
    VfsFileStream(const VfsFileStream&) = delete;
    VfsFileStream& operator=(const VfsFileStream&) = delete;

    // Closes first; false for no path, an unknown mode, folders that cannot
    // be made, or a file that does not open.
    bool Open(const char* path, uint32_t mode);
    void Close();

    int Flush() override;
    uint32_t QueryCapabilities() const override;
    uint32_t GetCursor() const override;
    uint32_t GetLength() const override { return length_; }
    uint32_t ReadBytes(void* dest, uint32_t n) override;
    int SetCursor(uint32_t position) override;
    uint32_t WriteBytes(const void* src, uint32_t n) override;

private:
    VfsFile* file_ = nullptr;  // owned
    uint32_t length_ = 0;
    uint32_t capabilities_ = 0;
};
