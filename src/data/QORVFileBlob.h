#pragma once
// The resource of tag "BLOB": a block of bytes used in place. Its header's
// length counts the payload only; the data points into the mapped slab and
// stays valid for the blob's whole life, which keeps the mapping.

#include <cstdint>

#include "data/QORVResource.h"

class QORVFileBlob : public QORVResource {
    DIVA_FACTORY_CLASS(QORVFileBlob)

    QORVFileBlob();

    bool Load(ResourceEntry entry) override;

    const uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }

private:
    const uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};
