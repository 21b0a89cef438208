#pragma once
// Base64 (RFC 4648) on the way out: every 3 bytes written become 4 characters
// at the target; Close writes the pending 1 or 2 bytes with '=' padding.
// No line breaks are ever inserted.

#include <cstdint>

#include "util/FilterStream.h"

// The alphabet and its reverse table, shared by both Base64 streams. Bytes
// outside the alphabet map to 0.
struct Base64Tables {
    char alphabet[64];
    uint8_t reverse[256];
};
void InitBase64Tables(Base64Tables& tables);

inline constexpr char kBase64Pad = '=';

class Base64EncodeStream : public FilterStream {
public:
    Base64EncodeStream();
    ~Base64EncodeStream() override;

    void Close() override;
    bool Open(StreamBase* target) override;

    uint32_t QueryCapabilities() const override;
    uint32_t GetCursor() const override;
    uint32_t GetLength() const override;
    uint32_t WriteBytes(const void* src, uint32_t n) override;

private:
    // The four characters of a full group.
    void EncodeGroup(char out[4]) const;

    uint32_t count_ = 0;  // input bytes accepted since open; count mod 3 are pending
    Base64Tables tables_;
    uint8_t group_[3] = {};
};
