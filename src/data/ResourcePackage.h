#pragma once
// A resource package: a main file (slab 0) holding the entry table and the
// name table, and numbered slab files beside it, all memory-mapped read-only.
// Resources are created from their entries on first request, read in place
// from the mapped bytes, and held by the package until unloaded.
//
// Main file, little-endian u32s: 12 bytes not read; slab count S; entry count
// N; N entries {slab, size, offset, tag}; name count M; M names {length L, L
// bytes, padding to a multiple of 4, entry index}. The reader trusts none of
// it: every count, offset, size, slab number and name is checked against the
// files before use, and a package that fails a check is refused whole.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/QORVResource.h"
#include "util/MMapStream.h"

struct VfsFile;

// Four ASCII characters as a tag, the first in the lowest byte.
constexpr uint32_t ResourceTag(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | (uint32_t(uint8_t(text[1])) << 8) | (uint32_t(uint8_t(text[2])) << 16) |
           (uint32_t(uint8_t(text[3])) << 24);
}

// The first 12 bytes of every resource.
struct ResourceHeader {
    static constexpr uint32_t kSize = 12;
    static constexpr uint32_t kMagic = ResourceTag("QORV");

    uint32_t magic = 0;
    uint32_t tag = 0;
    // Total size, header included; for "BLOB" the payload after the header.
    uint32_t length = 0;
};

inline constexpr uint32_t kTagAnimBuild = ResourceTag("BLD1");
inline constexpr uint32_t kTagSurface = ResourceTag("SRF1");
inline constexpr uint32_t kTagModel = ResourceTag("MDL1");
inline constexpr uint32_t kTagAnimDef = ResourceTag("ANM1");
inline constexpr uint32_t kTagTexture = ResourceTag("TEX1");
inline constexpr uint32_t kTagBlob = ResourceTag("BLOB");
inline constexpr uint32_t kTagAnimDefX = ResourceTag("XANM");

// The header at the stream's position, the stream left where it was; fewer
// than 12 bytes read as a header of zeros.
ResourceHeader PeekResourceHeader(StreamBase& stream);
// The header's tag when its magic is "QORV", else 0.
uint32_t PeekResourceTag(StreamBase& stream);
// True when the header has the magic and the given tag; the length is not
// looked at. Loaders call it first after QORVResource::Load.
bool CheckResourceHeader(StreamBase& stream, uint32_t tag);

struct PackageEntry {
    static constexpr uint32_t kSize = 16;

    uint32_t slab = 0;    // 0 is the main file
    uint32_t size = 0;    // bytes of the resource, header included
    uint32_t offset = 0;  // of the header, from the start of its slab file
    uint32_t tag = 0;     // only the file view looks at it, to spot "BLOB"
};

// Receives every named entry of a package as a file: the stream is placed at
// the file's first byte, which lies at offset in its slab.
class PackageEntryVisitor {
public:
    virtual ~PackageEntryVisitor() = default;
    virtual void VisitEntry(const std::string& name, const MMapStream& stream, uint32_t offset, uint32_t size) = 0;
};

class ResourcePackage : public QORVResource, public ResourceLookup {
public:
    // The type record's name; scripts see the package as a QORVResource.
    static constexpr const char* kTypeName = "ResourcePackage";
    // Slab paths keep this much of the main path.
    static constexpr size_t kSlabPathPrefix = 223;

    ResourcePackage();
    ~ResourcePackage() override;

    // Opens the main file and reads the package; the mount prefix is the
    // mount point followed by "/".
    bool Open(const char* path, const char* mountPoint);
    bool Load(ResourceEntry entry) override;

    QORVResource* GetResourceByIndex(uint32_t index) override;
    uint32_t EntryTag(uint32_t index) const override;
    QORVResource* GetResource(const char* name) override;

    // Skip the mount prefix's length without comparing it.
    void LoadResource(const char* name);
    void UnloadResource(const char* name);
    // Drops the package's hold on every resource nothing else holds.
    void ReleaseUnused();
    // Every named entry in name order; "BLOB" entries without their header.
    void ForEachEntry(PackageEntryVisitor& visitor);
    // Writes the package's section of the resource dump.
    void WriteDump(VfsFile* file) const;
    // The first name, in name order, of the entry; empty when it has none.
    std::string EntryName(uint32_t index) const;

    // Slab k of the main file at mainPath: its first 223 characters, ".",
    // and k in lower-case hexadecimal of at least three digits.
    static std::string SlabPath(const std::string& mainPath, uint32_t slab);

    const std::string& MountPrefix() const { return mountPrefix_; }
    uint32_t EntryCount() const { return uint32_t(entries_.size()); }
    const PackageEntry& Entry(uint32_t index) const { return entries_[index]; }
    uint32_t SlabCount() const { return uint32_t(slabs_.size()); }
    // The entry's resource when it exists; never creates one.
    QORVResource* LoadedResource(uint32_t index) const;
    // Why the last Load refused the package; empty after a good one.
    const std::string& LoadError() const { return loadError_; }

private:
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ReadEntryTable(uint32_t entryCount);
    bool CheckSlabOrder(uint32_t slabCount);
    bool OpenSlab(uint32_t slab);
    bool CheckEntryRanges();
    void SetupViews();
    bool ReadNames();
    void CreateResource(uint32_t index);
    const uint32_t* FindIndex(const char* entryName) const;
    void Forget(uint32_t index);

    std::vector<PackageEntry> entries_;
    std::vector<QORVResource*> resources_;  // held while set
    // Set while an entry's resource loads, so that a loader reaching its own
    // entry through the lookup gets none instead of recursing without end.
    std::vector<uint8_t> loading_;
    std::map<std::string, uint32_t> names_;
    std::vector<MMapStream> slabs_;  // slab 0 shares the main file's mapping
    std::string mountPrefix_;
    std::string loadError_;
};
