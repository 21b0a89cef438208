#pragma once
// The stream over one zip entry. Entries of up to 8192 bytes are loaded whole
// when opened; larger ones are read through two 2048-byte windows, inflating
// on the fly, so memory stays small however large the entry is. Reading
// forwards inflates each block once; a backwards seek out of both windows
// restarts inflation from the entry's start.
//
// The stream copies what it needs of its entry, so it stays valid after the
// archive is unmounted.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "vfs/MountableArchive.h"

class ZipArchive;

class ZipEntryStream : public ArchiveStream {
public:
    static constexpr uint32_t kWholeLimit = 8192;
    static constexpr uint32_t kBlockSize = 2048;
    static constexpr uint32_t kInputSize = 4096;
    static constexpr uint32_t kMaxPushback = 32;

    // Null for an unknown path, an unreadable file, a bad local header, an
    // entry whose sizes do not fit the file, or an inflater that cannot start.
    static std::unique_ptr<ZipEntryStream> Open(ZipArchive& archive, const std::string& localPath);

    ~ZipEntryStream() override;

    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t ReadLine(char* buffer, uint32_t count) override;
    int Seek(int64_t offset, int whence) override;
    uint32_t Tell() const override { return cursor_; }
    int Ungetc(int byte) override;
    int IsAtEnd() const override { return cursor_ >= uncompressedSize_; }

private:
    struct Window {
        int32_t block = -1;
        uint32_t base = 0;
        uint32_t size = 0;
        uint8_t* bytes = nullptr;
    };

    ZipEntryStream() = default;

    uint32_t ReadUntil(uint8_t* out, uint32_t count, int delimiter);
    bool LoadWhole();
    bool InitStreaming();
    bool StartInflater();
    void ResetInflate();
    uint32_t InflateInto(uint8_t* destination, uint32_t length, uint8_t* input, uint32_t inputSize);
    Window& FillWindow();

    FILE* file_ = nullptr;
    uint16_t method_ = 0;
    uint32_t compressedSize_ = 0;
    uint32_t uncompressedSize_ = 0;
    uint32_t dataOffset_ = 0;
    uint32_t compressedConsumed_ = 0;
    uint32_t cursor_ = 0;
    z_stream inflater_{};
    bool inflaterLive_ = false;
    int32_t compressed_ = 0;
    int32_t whole_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    uint32_t bufferSize_ = 0;
    uint8_t* data_ = nullptr;  // whole entry, or the input buffer when streaming
    uint32_t dataSize_ = 0;
    Window windows_[2];
    int32_t inflatedBlock_ = -1;
    uint8_t pushback_[kMaxPushback] = {};
    uint32_t pushbackCount_ = 0;
};
