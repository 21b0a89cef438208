/*
 * Decodes base64 text from a target stream on demand, one 4-character group at a time. ReadBytes
 * maps the decoded cursor to its group, LoadGroup seeks the target to that group's text when it
 * can seek, and DecodeGroup turns the text into up to three bytes. The decoded group is cached
 * under groupIndex_, so consecutive reads within one group do not touch the target. A group
 * shorter than three bytes ends the data, so reads stop there.
 */
#include "util/Base64DecodeStream.h"

#include <cstring>

Base64DecodeStream::Base64DecodeStream()
{
    InitBase64Tables(tables_);
}

Base64DecodeStream::~Base64DecodeStream()
{
    Close();
}

bool Base64DecodeStream::Open(StreamBase* target)
{
    // Close resets the cached group first, so a reopened stream never returns bytes decoded from
    // the previous target.
    Close();
    if (target == nullptr)
        return false;
    target_ = target;
    base_ = target->GetCursor();
    return true;
}

void Base64DecodeStream::Close()
{
    target_ = nullptr;
    base_ = cursor_ = total_ = highest_ = 0;
    groupIndex_ = -1;
    groupSize_ = 0;
}

uint32_t Base64DecodeStream::QueryCapabilities() const
{
    return target_ ? STREAM_CAN_READ | STREAM_CAN_SEEK : 0;
}

uint32_t Base64DecodeStream::GetCursor() const
{
    return cursor_;
}

uint32_t Base64DecodeStream::GetLength() const
{
    return total_ > highest_ ? total_ : highest_;
}

bool Base64DecodeStream::IsAtEnd() const
{
    return total_ != 0 && cursor_ >= total_;
}

int Base64DecodeStream::SetCursor(uint32_t position)
{
    cursor_ = position;
    return 0;
}

void Base64DecodeStream::DecodeGroup(const char text[4])
{
    decoded_[0] = decoded_[1] = decoded_[2] = 0;
    groupSize_ = 0;
    // Padding ends the group where it appears: '=' in the first place gives 0 bytes, in the third
    // 1, in the fourth 2. Characters outside the alphabet decode as 0 through the reverse table.
    if (text[0] == kBase64Pad)
        return;
    const uint8_t* r = tables_.reverse;
    const uint8_t c0 = r[uint8_t(text[0])], c1 = r[uint8_t(text[1])];
    decoded_[0] = uint8_t((c0 << 2) | (c1 >> 4));
    groupSize_ = 1;
    if (text[2] == kBase64Pad)
        return;
    const uint8_t c2 = r[uint8_t(text[2])];
    decoded_[1] = uint8_t((c1 << 4) | (c2 >> 2));
    groupSize_ = 2;
    if (text[3] == kBase64Pad)
        return;
    decoded_[2] = uint8_t((c2 << 6) | r[uint8_t(text[3])]);
    groupSize_ = 3;
}

void Base64DecodeStream::LoadGroup(uint32_t group)
{
    groupIndex_ = int32_t(group);
    char text[4] = {kBase64Pad, kBase64Pad, kBase64Pad, kBase64Pad};
    // A target that cannot seek is read from wherever it stands, so the text is then only followed
    // in order.
    if (target_->CanSeek()) {
        // A group the target cannot be moved to has no text: it decodes as
        // padding instead of whatever the target happens to hold.
        const uint64_t at = uint64_t(base_) + uint64_t(group) * 4;
        if (at > 0xFFFFFFFFu || target_->Seek(uint32_t(at), STREAM_SEEK_SET) != 0) {
            DecodeGroup(text);
            return;
        }
    }
    target_->ReadBytes(text, 4);
    DecodeGroup(text);
}

uint32_t Base64DecodeStream::ReadBytes(void* dest, uint32_t n)
{
    if (target_ == nullptr)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(dest);
    uint32_t copied = 0;
    while (n > 0) {
        const uint32_t group = cursor_ / 3;
        if (int32_t(group) != groupIndex_)
            LoadGroup(group);
        const uint32_t offset = cursor_ % 3;
        if (offset < groupSize_) {
            uint32_t take = groupSize_ - offset;
            if (take > n)
                take = n;
            std::memcpy(out + copied, decoded_ + offset, take);
            copied += take;
            cursor_ += take;
            n -= take;
        }
        // A short group is the end of the data: the loop stops even if bytes are still wanted, and
        // fewer than n are returned.
        if (groupSize_ < 3)
            break;
    }
    return copied;
}
