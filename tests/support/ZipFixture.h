#pragma once
// Builds zip archives in memory for the tests: stored and raw-deflated
// entries, folder records, an archive comment, and the offsets needed to
// break an archive on purpose.

#include <cstdint>
#include <string>
#include <vector>

struct ZipImage {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> localOffsets;    // local header of each entry
    std::vector<uint32_t> centralOffsets;  // central header of each entry
    uint32_t centralOffset = 0;
    uint32_t endOffset = 0;                // end-of-central-directory record
    uint32_t zip64EndOffset = 0;           // zip64 end record, in the zip64 layout

    void Patch16(uint32_t at, uint16_t value);
    void Patch32(uint32_t at, uint32_t value);
    bool WriteTo(const std::string& path) const;
};

class ZipBuilder {
public:
    ZipBuilder& Stored(const std::string& name, const std::string& data);
    ZipBuilder& Deflated(const std::string& name, const std::string& data);
    ZipBuilder& Folder(const std::string& name);  // name ends in '/'
    ZipBuilder& Comment(const std::string& comment);
    // The zip64 layout: sizes and offsets in zip64 extra fields, the central
    // directory found through the zip64 end record and its locator.
    ZipBuilder& Zip64();

    ZipImage Build() const;

private:
    struct Entry {
        std::string name;
        std::string data;
        bool deflate;
    };
    std::vector<Entry> entries_;
    std::string comment_;
    bool zip64_ = false;
};

// Raw deflate (no zlib header), as zip entries hold it.
std::string DeflateRaw(const std::string& data);
// Text that compresses but is not one repeated byte: lines "line N\n".
std::string NumberedLines(size_t minimumSize);
// Bytes that do not compress well, from a fixed seed.
std::string PseudoRandomBytes(size_t size, uint32_t seed);
