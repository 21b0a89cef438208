#pragma once
// A read-only stream over a memory-mapped file. Its user maps views over the
// byte ranges it wants; reads copy out of a view that holds them whole, or
// fall back to reading the file. MapPointer hands out pointers straight into
// a view. Copies share the file, the mapping and the views through a share
// count and keep cursors of their own; the last one to close unmaps.
// All copies of one stream live on one thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileMapping.h"
#include "util/StreamBase.h"

struct MMapView {
    const uint8_t* base = nullptr;  // none for a view that failed
    uint32_t offset = 0;            // 0 for a failed view
    uint32_t size = 0;              // 0 for a failed view
};

struct MMapRange {
    uint32_t offset = 0;
    uint32_t size = 0;
};

class MMapStream : public StreamBase {
public:
    MMapStream() = default;
    MMapStream(const MMapStream& other);
    MMapStream& operator=(const MMapStream& other);
    ~MMapStream() override;

    uint32_t QueryCapabilities() const override;
    uint32_t GetCursor() const override;
    uint32_t GetLength() const override;
    uint32_t ReadBytes(void* dest, uint32_t n) override;
    int SetCursor(uint32_t position) override;

    // Opens the file and its mapping; no views yet.
    bool Open(const char* path);
    // Ranges in ascending order of offset; maps views that cover them, each
    // as large as the largest free block of the address space allows.
    void SetupViews(const std::vector<MMapRange>& ranges);
    // The next n bytes in place, advancing the cursor; none when no view
    // holds them whole (then read them with ReadBytes).
    const uint8_t* MapPointer(uint32_t n);
    // Gives up this stream's share; the last share unmaps and closes.
    void Close();

    bool IsOpen() const { return shareCount_ != nullptr; }
    const std::string& Path() const { return path_; }

    // Largest free block of the address space, at most 4 GB less one
    // granule, rounded down to the allocation granularity.
    static uint32_t LargestFreeBlock();

private:
    void ShareFrom(const MMapStream& other);
    // The first view holding n bytes from the cursor on, or none.
    const MMapView* FindView(uint32_t n) const;

    std::vector<MMapView>* views_ = nullptr;
    uint32_t* shareCount_ = nullptr;
    uint32_t cursor_ = 0;
    uint32_t length_ = 0;
    std::string path_;
    platform::MapHandle file_ = platform::kInvalidMapHandle;
    platform::MapHandle mapping_ = platform::kInvalidMapHandle;
};
