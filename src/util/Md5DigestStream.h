#pragma once
// An MD5 digest of a target's content and of everything written after it:
// Open hashes what the target already holds (leaving its cursor at the end,
// so writes append), writes are hashed and passed on, Close finishes the
// digest.

#include <array>
#include <cstdint>

#include "util/FilterStream.h"

typedef struct evp_md_ctx_st EVP_MD_CTX;

class Md5DigestStream : public FilterStream {
public:
    Md5DigestStream() = default;
    // Neither finishes the digest nor writes anything.
    ~Md5DigestStream() override;
    Md5DigestStream(const Md5DigestStream&) = delete;
    Md5DigestStream& operator=(const Md5DigestStream&) = delete;

    void Close() override;
    // False when the target cannot both read and seek; the stream stays
    // attached all the same, hashing and passing on what is written.
    bool Open(StreamBase* target) override;

    uint32_t QueryCapabilities() const override;
    uint32_t GetCursor() const override;
    uint32_t GetLength() const override;
    uint32_t WriteBytes(const void* src, uint32_t n) override;

    // Valid after Close.
    const std::array<uint8_t, 16>& Digest() const { return digest_; }

private:
    void ReleaseContext();

    uint32_t position_ = 0;  // stays 0
    EVP_MD_CTX* context_ = nullptr;
    std::array<uint8_t, 16> digest_ = {};
};
