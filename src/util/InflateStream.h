#pragma once
// Raw inflate on the way in. Inflated data is cut into 2048-byte blocks; two
// are cached (block b in slot b mod 2) so that reads across a block boundary
// or back into the previous block cost no new inflation. Any other backward
// move restarts the inflater from where the target's data began.

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "util/FilterStream.h"

class InflateStream : public FilterStream {
public:
    static constexpr uint32_t kBlockSize = 2048;

    InflateStream() = default;
    ~InflateStream() override;
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    void Close() override;
    bool Open(StreamBase* target) override;

    uint32_t QueryCapabilities() const override;
    uint32_t GetCursor() const override;
    // max(total, highest): the inflated length once the end was met, else
    // the furthest position read so far.
    uint32_t GetLength() const override;
    bool IsAtEnd() const override;
    uint32_t ReadBytes(void* dest, uint32_t n) override;
    // Any position; the next read inflates as needed.
    int SetCursor(uint32_t position) override;

    // Given to zlib at Open; -15 is raw deflate with a 32 KB window.
    int windowBits = -15;

private:
    struct Slot {
        int32_t block = -1;  // -1 = empty
        uint32_t start = 0;
        uint32_t valid = 0;
        uint8_t* data = nullptr;
    };

    // Fills slot with block from the inflater's current state.
    void InflateBlock(Slot& slot, uint32_t block);
    void Restart();
    // Brings block b (cursor / kBlockSize) into its slot.
    void LoadBlock(uint32_t block);
    bool BeyondTotal(uint32_t block) const;

    z_stream z_ = {};
    uint32_t base_ = 0;
    uint32_t cursor_ = 0;
    uint32_t total_ = 0;
    bool totalKnown_ = false;
    uint32_t highest_ = 0;
    std::unique_ptr<uint8_t[]> input_;
    std::unique_ptr<uint8_t[]> cache_;
    Slot slots_[2];
    int32_t lastInflated_ = -1;
};
