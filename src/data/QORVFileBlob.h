#pragma once
// The resource of tag "BLOB": a block of bytes used in place. Its header's
// length counts the payload only; the data points into the mapped slab and
// stays valid for the blob's whole life, which keeps the mapping.

#include <cstdint>

#include "data/QORVResource.h"

// The class has no global, yet a blob answers the methods every scriptable
// object has: its holder builds the interface table when the first blob asks.
class QORVFileBlob : public QORVResource {
public:
    static constexpr const char* kTypeName = "QORVFileBlob";
    const char* ClassName() const override { return kTypeName; }
    ScriptClassHolder* GetScriptClassHolder() override;

    QORVFileBlob();

    bool Load(ResourceEntry entry) override;

    const uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }

private:
    const uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};
