/*
 * Encodes bytes written into base64 text at a target stream. WriteBytes gathers input into a
 * 3-byte group and emits four characters each time the group fills, and Close flushes a partial
 * group with '=' padding. count_ counts accepted bytes, so count_ mod 3 is the number waiting in
 * group_.
 */
#include "util/Base64EncodeStream.h"

#include <cstring>

void InitBase64Tables(Base64Tables& tables)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::memcpy(tables.alphabet, kAlphabet, 64);
    std::memset(tables.reverse, 0, sizeof tables.reverse);
    // Bytes outside the alphabet keep the 0 from the memset, the same value as 'A'.
    for (uint8_t i = 0; i < 64; ++i)
        tables.reverse[uint8_t(kAlphabet[i])] = i;
}

Base64EncodeStream::Base64EncodeStream()
{
    InitBase64Tables(tables_);
}

Base64EncodeStream::~Base64EncodeStream()
{
    Close();
}

bool Base64EncodeStream::Open(StreamBase* target)
{
    Close();
    target_ = target;
    return target != nullptr;
}

void Base64EncodeStream::Close()
{
    const uint32_t pending = count_ % 3;
    if (target_ != nullptr && pending != 0) {
        // Missing input bits are zero, whatever an earlier group left behind.
        for (uint32_t i = pending; i < 3; ++i)
            group_[i] = 0;
        char out[4];
        EncodeGroup(out);
        // Only pending + 1 of the four characters carry input bits: 1 pending byte gives 2
        // characters and '==', 2 give 3 characters and '='.
        for (uint32_t i = pending + 1; i < 4; ++i)
            out[i] = kBase64Pad;
        target_->WriteBytes(out, 4);
    }
    count_ = 0;
    target_ = nullptr;
}

uint32_t Base64EncodeStream::QueryCapabilities() const
{
    return target_ ? STREAM_CAN_WRITE : 0;
}

uint32_t Base64EncodeStream::GetCursor() const
{
    return count_;
}

uint32_t Base64EncodeStream::GetLength() const
{
    return count_;
}

void Base64EncodeStream::EncodeGroup(char out[4]) const
{
    const uint32_t bits = (uint32_t(group_[0]) << 16) | (uint32_t(group_[1]) << 8) | group_[2];
    out[0] = tables_.alphabet[(bits >> 18) & 63];
    out[1] = tables_.alphabet[(bits >> 12) & 63];
    out[2] = tables_.alphabet[(bits >> 6) & 63];
    out[3] = tables_.alphabet[bits & 63];
}

uint32_t Base64EncodeStream::WriteBytes(const void* src, uint32_t n)
{
    if (target_ == nullptr)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(src);
    uint32_t accepted = 0;
    while (accepted < n) {
        const uint32_t k = count_ % 3;
        // Takes the bytes that complete the current group or the bytes that remain, whichever is
        // fewer.
        const uint32_t m = 3 - k < n - accepted ? 3 - k : n - accepted;
        std::memcpy(group_ + k, in + accepted, m);
        if (k + m >= 3) {
            char out[4];
            EncodeGroup(out);
            // On a short target write these bytes are neither counted nor accepted, so the caller
            // sees fewer than n.
            if (target_->WriteBytes(out, 4) < 4)
                break;
        }
        count_ += m;
        accepted += m;
    }
    return accepted;
}
