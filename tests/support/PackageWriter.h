#pragma once
// Builds resource packages for tests: a main file (slab 0) with the entry and
// name tables, and slab files named after it with "." and the slab number in
// lower-case hexadecimal of at least three digits. Entries and names are
// written exactly in the order added, so broken packages are made by adding
// them out of order or by patching the built bytes.
//
// Main file: 12 bytes not read, slab count, entry count, the entries {slab,
// size, offset, tag}, name count, the names {length, bytes, padding to 4,
// entry index}, then the data of slab 0. All integers u32 little-endian.

#include <cstdint>
#include <string>
#include <vector>

class PackageWriter {
public:
    static constexpr size_t kSlabCountAt = 12;
    static constexpr size_t kEntryCountAt = 16;
    static size_t EntryAt(uint32_t index) { return 20 + 16 * size_t(index); }

    static uint32_t Tag(const char (&text)[5]);
    // A resource: the 12-byte header (magic, tag, length) and the body. The
    // length is the total size, header included, except for "BLOB", where it
    // counts the body only.
    static std::string Resource(const char (&tag)[5], const std::string& body);
    static std::string Blob(const std::string& payload) { return Resource("BLOB", payload); }

    // Adds an entry of raw bytes; returns its index.
    uint32_t AddEntry(const std::string& bytes, uint32_t tableTag, uint32_t slab = 0);
    uint32_t AddBlob(const std::string& payload, uint32_t slab = 0);
    uint32_t AddResource(const char (&tag)[5], const std::string& body, uint32_t slab = 0);
    void AddName(const std::string& name, uint32_t index);

    // The files: [0] the main file, [k] slab k. The slab count is one more
    // than the highest slab of an entry.
    std::vector<std::string> Build() const;
    // Where the name table starts in the main file.
    size_t NameTableAt() const { return EntryAt(uint32_t(entries_.size())); }
    // Data offset of an entry in its slab, as Build lays it out.
    uint32_t OffsetOf(uint32_t index) const;

    bool Write(const std::string& path) const { return WriteFiles(path, Build()); }
    static bool WriteFiles(const std::string& path, const std::vector<std::string>& files);
    static std::string SlabFileName(const std::string& path, uint32_t slab);
    static void RemoveFiles(const std::string& path, uint32_t slabCount);
    static void PatchU32(std::string& bytes, size_t at, uint32_t value);

private:
    struct Entry {
        std::string bytes;
        uint32_t tag;
        uint32_t slab;
    };
    struct Name {
        std::string name;
        uint32_t index;
    };

    size_t TablesSize() const;
    std::vector<uint32_t> Offsets() const;

    std::vector<Entry> entries_;
    std::vector<Name> names_;
};
