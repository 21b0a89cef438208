/*
 * Hashes through an OpenSSL EVP MD5 context. Open hashes the target from its start in 1000-byte
 * blocks, WriteBytes adds each write to the digest and passes it on to the target, and Close
 * finalizes into digest_ and frees the context.
 */
#include "util/Md5DigestStream.h"

#include <openssl/evp.h>

namespace {

constexpr uint32_t kHashBlock = 1000;

}  // namespace

Md5DigestStream::~Md5DigestStream()
{
    ReleaseContext();
}

void Md5DigestStream::ReleaseContext()
{
    EVP_MD_CTX_free(context_);
    context_ = nullptr;
}

bool Md5DigestStream::Open(StreamBase* target)
{
    Close();
    if (target == nullptr)
        return false;
    target_ = target;
    context_ = EVP_MD_CTX_new();
    if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_md5(), nullptr) != 1) {
        // The context is released, so a later Close finalizes nothing and leaves the digest as it
        // was.
        ReleaseContext();
        return false;
    }
    if (!target->CanRead() || !target->CanSeek())
        return false;
    target->SetCursor(0);
    uint8_t block[kHashBlock];
    for (;;) {
        const uint32_t got = target->ReadBytes(block, kHashBlock);
        EVP_DigestUpdate(context_, block, got);
        // A short read ends the loop, so a target whose length is a multiple of 1000 costs one
        // final read of 0 bytes.
        if (got < kHashBlock)
            break;
    }
    return true;
}

void Md5DigestStream::Close()
{
    if (context_ != nullptr) {
        unsigned int size = 0;
        EVP_DigestFinal_ex(context_, digest_.data(), &size);
        ReleaseContext();
    }
    position_ = 0;
    target_ = nullptr;
}

uint32_t Md5DigestStream::QueryCapabilities() const
{
    return target_ ? STREAM_CAN_WRITE : 0;
}

uint32_t Md5DigestStream::GetCursor() const
{
    return position_;
}

uint32_t Md5DigestStream::GetLength() const
{
    return position_;
}

uint32_t Md5DigestStream::WriteBytes(const void* src, uint32_t n)
{
    if (context_ != nullptr)
        EVP_DigestUpdate(context_, src, n);
    if (target_ == nullptr)
        return 0;
    target_->WriteBytes(src, n);
    return n;
}
