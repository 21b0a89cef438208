#pragma once
// Base64 on the way in: decoded position p lies in the 4-character group
// p / 3 of the text, which starts where the target's cursor was at Open. The
// text must be unbroken 4-character groups; a short read counts as padding.
// The decoded length is never known: length 0, never at its end.

#include <cstdint>

#include "util/Base64EncodeStream.h"
#include "util/FilterStream.h"

class Base64DecodeStream : public FilterStream {
public:
    Base64DecodeStream();
    ~Base64DecodeStream() override;

    void Close() override;
    bool Open(StreamBase* target) override;

    uint32_t QueryCapabilities() const override;
    uint32_t GetCursor() const override;
    uint32_t GetLength() const override;
    bool IsAtEnd() const override;
    uint32_t ReadBytes(void* dest, uint32_t n) override;
    // Any position; the next read moves the target as needed.
    int SetCursor(uint32_t position) override;

private:
    void LoadGroup(uint32_t group);
    void DecodeGroup(const char text[4]);

    uint32_t base_ = 0;
    uint32_t cursor_ = 0;
    uint32_t total_ = 0;
    uint32_t highest_ = 0;
    Base64Tables tables_;
    uint8_t decoded_[3] = {};
    int32_t groupIndex_ = -1;
    uint32_t groupSize_ = 0;
};
