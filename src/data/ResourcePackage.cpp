/*
 * Opens a package file, checks its header, entry table, slab files, entry ranges and name table,
 * and creates an entry's resource by its header tag on first request. Load reads the slab and
 * entry counts, checks the table is in slab order, opens the numbered slab files beside the main
 * one, checks each entry fits its slab, maps views, and reads the names last, from where the table
 * ended. Created resources are held by the package until Forget. loading_ marks entries whose Load
 * is running, so a request for that same entry during its Load returns nothing. Names from outside
 * carry the mount prefix, which is stripped before lookup.
 */
#include "data/ResourcePackage.h"

#include <cstdarg>
#include <cstring>

#include "util/Log.h"
#include "animation/QORVAnimBuild.h"
#include "animation/QORVAnimDef.h"
#include "animation/QORVAnimDefX.h"
#include "data/QORVFileBlob.h"
#include "animation/QORVModel.h"
#include "gfx/QORVSurface.h"
#include "gfx/QORVTexture.h"
#include "util/ByteOrder.h"
#include "util/TextFormat.h"
#include "vfs/VfsFile.h"

namespace {

// Skipped bytes, slab count and entry count come before the entry table.
constexpr uint64_t kEntryTableStart = 20;
// The smallest name record: its length and its entry index.
constexpr uint64_t kMinNameRecord = 8;

// An unknown tag yields null, and CreateResource then leaves the entry without a resource.
QORVResource* NewResourceForTag(uint32_t tag)
{
    switch (tag) {
    case kTagAnimBuild:
        return new QORVAnimBuild();
    case kTagSurface:
        return new QORVSurface();
    case kTagModel:
        return new QORVModel();
    case kTagAnimDef:
        return new QORVAnimDef();
    case kTagTexture:
        return new QORVTexture();
    case kTagBlob:
        return new QORVFileBlob();
    case kTagAnimDefX:
        return new QORVAnimDefX();
    default:
        return nullptr;
    }
}

}  // namespace

// Fields are little-endian words at offsets 0, 4 and 8. A stream too short for the header yields a
// header of zeros.
ResourceHeader PeekResourceHeader(StreamBase& stream)
{
    uint8_t bytes[ResourceHeader::kSize] = {};
    if (stream.PeekBytes(bytes, sizeof bytes) != sizeof bytes)
        std::memset(bytes, 0, sizeof bytes);
    ResourceHeader header;
    header.magic = LoadLE32(bytes);
    header.tag = LoadLE32(bytes + 4);
    header.length = LoadLE32(bytes + 8);
    return header;
}

uint32_t PeekResourceTag(StreamBase& stream)
{
    const ResourceHeader header = PeekResourceHeader(stream);
    return header.magic == ResourceHeader::kMagic ? header.tag : 0;
}

bool CheckResourceHeader(StreamBase& stream, uint32_t tag)
{
    const ResourceHeader header = PeekResourceHeader(stream);
    return header.magic == ResourceHeader::kMagic && header.tag == tag;
}

ResourcePackage::ResourcePackage()
{
    DeclareTypeRecord<ResourcePackage, QORVResource>(this);
}

ResourcePackage::~ResourcePackage()
{
    for (uint32_t i = 0; i < resources_.size(); ++i)
        Forget(i);
    entries_.clear();
    for (MMapStream& slab : slabs_)
        slab.Close();
    slabs_.clear();
    names_.clear();
}

// Keeps the first kSlabPathPrefix characters of the main path and appends the slab number as three
// lower-case hex digits: slab 1 becomes ".001" and slab 26 becomes ".01a".
std::string ResourcePackage::SlabPath(const std::string& mainPath, uint32_t slab)
{
    std::string path = mainPath.substr(0, kSlabPathPrefix);
    StringAppendFormat(path, ".%03x", slab);
    return path;
}

// The prefix always gets a trailing slash: "data" becomes "data/", and a null mount point gives
// "/". It is set before Load, and the whole file length is the entry size.
bool ResourcePackage::Open(const char* path, const char* mountPoint)
{
    ResourceEntry entry;
    if (!entry.stream.Open(path))
        return false;
    mountPrefix_ = mountPoint ? mountPoint : "";
    mountPrefix_ += "/";
    entry.name = path ? path : "";
    entry.size = entry.stream.GetLength();
    return Load(std::move(entry));
}

// Replaces any earlier error text, logs it with the package name and returns false, so callers can
// write return Fail(...).
bool ResourcePackage::Fail(const char* format, ...)
{
    loadError_.clear();
    va_list args;
    va_start(args, format);
    StringAppendFormatV(loadError_, format, args);
    va_end(args);
    LogText(nullptr, "ResourcePackage::Load( %s ): %s", name_.c_str(), loadError_.c_str());
    return false;
}

bool ResourcePackage::Load(ResourceEntry entry)
{
    QORVResource::Load(std::move(entry));
    loadError_.clear();
    MMapStream& main = entryStream_;
    const uint64_t length = main.GetLength();
    if (length < kEntryTableStart)
        return Fail("the file has %llu bytes, too few for the package header", (unsigned long long)length);
    // The two counts follow the 12 bytes skipped from the start; the entry table comes right after
    // them.
    main.SetCursor(start_ + 12);
    const uint32_t slabCount = main.Read<uint32_t>(0);
    const uint32_t entryCount = main.Read<uint32_t>(0);
    // The table must be read before the slab order can be checked, since that check walks
    // entries_.
    if (!ReadEntryTable(entryCount) || !CheckSlabOrder(slabCount))
        return false;

    slabs_.assign(slabCount, MMapStream());
    // Slab 0 is the main file itself; only slabs 1 to S-1 come from separate files.
    slabs_[0] = main;
    for (uint32_t k = 1; k < slabCount; ++k) {
        if (!OpenSlab(k))
            return Fail("slab file %s cannot be opened", SlabPath(name_, k).c_str());
    }
    // Ranges are checked only once every slab is open, because each check needs its slab's length.
    if (!CheckEntryRanges())
        return false;
    resources_.assign(entryCount, nullptr);
    loading_.assign(entryCount, 0);
    SetupViews();
    // ReadNames reads the name count from where entryStream_'s cursor stands, just past the entry
    // table; nothing between moves that cursor.
    return ReadNames();
}

bool ResourcePackage::ReadEntryTable(uint32_t entryCount)
{
    MMapStream& main = entryStream_;
    // Worked in 64 bits, so a huge entry count cannot wrap. The 4 bytes added leave room for the
    // name count after the table.
    const uint64_t tableEnd = kEntryTableStart + uint64_t(entryCount) * PackageEntry::kSize;
    // The name count follows the table.
    if (tableEnd + 4 > main.GetLength())
        return Fail("the entry table of %u entries runs past the end of the file", entryCount);
    std::vector<uint8_t> table(size_t(entryCount) * PackageEntry::kSize);
    // With zero entries the read is skipped, since there is nothing to read.
    if (entryCount != 0 && main.ReadBytes(table.data(), uint32_t(table.size())) != table.size())
        return Fail("the entry table cannot be read");
    entries_.resize(entryCount);
    for (uint32_t i = 0; i < entryCount; ++i) {
        const uint8_t* record = table.data() + size_t(i) * PackageEntry::kSize;
        entries_[i].slab = LoadLE32(record);
        entries_[i].size = LoadLE32(record + 4);
        entries_[i].offset = LoadLE32(record + 8);
        entries_[i].tag = LoadLE32(record + 12);
    }
    return true;
}

// The views and the slab streams rely on the table being sorted by slab, each
// slab from 0 to S-1 holding at least one entry.
bool ResourcePackage::CheckSlabOrder(uint32_t slabCount)
{
    // For example, slabs [0,0,1,2] with a count of 3 pass. [0,2] fails because it skips slab 1,
    // and [1] fails because the first entry must lie in slab 0. An empty table passes only with
    // one slab.
    if (slabCount == 0)
        return Fail("the slab count is 0");
    if (entries_.empty())
        return slabCount == 1 ? true : Fail("%u slabs but no entries", slabCount);
    uint32_t current = 0;
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const uint32_t slab = entries_[i].slab;
        if (slab >= slabCount)
            return Fail("entry %u lies in slab %u of %u", i, slab, slabCount);
        if (slab != current && !(i != 0 && slab == current + 1))
            return Fail("entry %u lies in slab %u after slab %u: the table is not in slab order", i, slab, current);
        current = slab;
    }
    // The last entry must lie in the final slab, which together with the step rule gives every
    // slab at least one entry.
    if (current != slabCount - 1)
        return Fail("%u slabs but the last entry lies in slab %u", slabCount, current);
    return true;
}

bool ResourcePackage::OpenSlab(uint32_t slab)
{
    return slabs_[slab].Open(SlabPath(name_, slab).c_str());
}

bool ResourcePackage::CheckEntryRanges()
{
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const PackageEntry& entry = entries_[i];
        // The sum is taken in 64 bits, so an offset of 0xFFFFFFF0 with size 0x20 cannot wrap into
        // range.
        const uint64_t slabLength = slabs_[entry.slab].GetLength();
        if (uint64_t(entry.offset) + entry.size > slabLength)
            return Fail("entry %u (offset %u, size %u) runs past the end of slab %u (%llu bytes)", i, entry.offset,
                        entry.size, entry.slab, (unsigned long long)slabLength);
        // ForEachEntry subtracts the header from BLOB entries, so each must hold at least one
        // header.
        if (entry.tag == kTagBlob && entry.size < ResourceHeader::kSize)
            return Fail("entry %u is a BLOB of %u bytes, shorter than its header", i, entry.size);
    }
    return true;
}

// Each slab maps its front (the tables, in the main file) and the ranges of
// its entries.
void ResourcePackage::SetupViews()
{
    if (entries_.empty())
        return;
    uint32_t current = 0;
    // Ranges are collected per slab and flushed when the slab changes. For example, entries (slab
    // 0, 100, 50), (slab 0, 150, 10) and (slab 1, 40, 8) give slab 0 {0,100}, {100,50} and
    // {150,10}, and give slab 1 {0,40} and {40,8}.
    std::vector<MMapRange> ranges{{0, entries_[0].offset}};
    for (const PackageEntry& entry : entries_) {
        if (entry.slab != current) {
            slabs_[current].SetupViews(ranges);
            current = entry.slab;
            ranges.assign(1, MMapRange{0, entry.offset});
        }
        ranges.push_back(MMapRange{entry.offset, entry.size});
    }
    slabs_[current].SetupViews(ranges);
}

bool ResourcePackage::ReadNames()
{
    MMapStream& main = entryStream_;
    const uint64_t length = main.GetLength();
    const uint32_t nameCount = main.Read<uint32_t>(0);
    // Each name record takes at least 8 bytes, so a count larger than the remaining bytes divided
    // by 8 is refused before the loop starts.
    if (nameCount > (length - main.GetCursor()) / kMinNameRecord)
        return Fail("the name table of %u names runs past the end of the file", nameCount);
    for (uint32_t i = 0; i < nameCount; ++i) {
        const uint64_t at = main.GetCursor();
        uint8_t lengthBytes[4];
        if (at + 4 > length || main.PeekBytes(lengthBytes, 4) != 4)
            return Fail("name %u runs past the end of the file", i);
        const uint64_t nameLength = LoadLE32(lengthBytes);
        // The text is padded to a multiple of 4, so a length of 5 takes 8 bytes. The check covers
        // the length word, the padded text and the index word.
        const uint64_t padded = (nameLength + 3) / 4 * 4;
        if (at + 4 + padded + 4 > length)
            return Fail("name %u of %llu bytes runs past the end of the file", i, (unsigned long long)nameLength);
        std::string name = main.ReadPaddedString();
        // If the index cannot be read, the default 0xFFFFFFFF fails the range check below.
        const uint32_t index = main.Read<uint32_t>(0xFFFFFFFFu);
        if (index >= entries_.size())
            return Fail("name \"%s\" refers to entry %u of %zu", name.c_str(), index, entries_.size());
        // A repeated name keeps the index of its last record.
        names_[name] = index;
    }
    return true;
}

// Returns only a resource already created; it never creates one.
QORVResource* ResourcePackage::LoadedResource(uint32_t index) const
{
    return index < resources_.size() ? resources_[index] : nullptr;
}

// The result can still be null when creation fails, or when the entry's own Load is running.
QORVResource* ResourcePackage::GetResourceByIndex(uint32_t index)
{
    if (index >= resources_.size())
        return nullptr;
    CreateResource(index);
    return resources_[index];
}

// Uses the tag in the entry's header, not the tag in the table. CreateResource picks the resource
// type by this tag.
uint32_t ResourcePackage::EntryTag(uint32_t index) const
{
    if (index >= entries_.size())
        return 0;
    const PackageEntry& record = entries_[index];
    // A header is only read inside its own entry.
    if (record.slab >= slabs_.size() || record.size < ResourceHeader::kSize)
        return 0;
    MMapStream stream = slabs_[record.slab];
    stream.SetCursor(record.offset);
    return PeekResourceTag(stream);
}

// The pointer points into names_ and stays valid only while names_ is unchanged.
const uint32_t* ResourcePackage::FindIndex(const char* entryName) const
{
    const auto found = names_.find(entryName);
    return found == names_.end() ? nullptr : &found->second;
}

// With the prefix "data/", the name "data/ui/logo" is looked up as "ui/logo". A name without the
// prefix gives null, so FindResource moves on to the next package.
QORVResource* ResourcePackage::GetResource(const char* name)
{
    if (name == nullptr || std::strncmp(name, mountPrefix_.c_str(), mountPrefix_.size()) != 0)
        return nullptr;
    const uint32_t* index = FindIndex(name + mountPrefix_.size());
    return index ? GetResourceByIndex(*index) : nullptr;
}

void ResourcePackage::CreateResource(uint32_t index)
{
    // The entry is either created already or still inside its own Load; returning here stops a
    // nested request from recursing.
    if (resources_[index] != nullptr || loading_[index] != 0)
        return;
    const PackageEntry& record = entries_[index];
    if (record.slab >= slabs_.size())
        return;
    ResourceEntry entry;
    entry.stream = slabs_[record.slab];
    entry.stream.SetCursor(record.offset);
    entry.owner = this;
    entry.name = EntryName(index);
    entry.size = record.size;
    QORVResource* resource = NewResourceForTag(EntryTag(index));
    if (resource == nullptr)
        return;
    // The flag is set for the whole Load, so a resource that asks its owner for its own index
    // through owner gets null instead of recursing.
    loading_[index] = 1;
    const bool loaded = resource->Load(std::move(entry));
    loading_[index] = 0;
    // A failed resource is deleted without ever being held, so a later request tries to create it
    // again.
    if (!loaded) {
        delete resource;
        return;
    }
    HoldObject(resource);
    resources_[index] = resource;
}

void ResourcePackage::Forget(uint32_t index)
{
    QORVResource* resource = resources_[index];
    if (resource == nullptr)
        return;
    // The slot is cleared before the release, so a lookup made during the release sees no
    // resource.
    resources_[index] = nullptr;
    ReleaseHeldObject(resource);
}

void ResourcePackage::LoadResource(const char* name)
{
    const size_t skip = mountPrefix_.size();
    // Names shorter than the prefix are ignored. The resource is created but not returned.
    if (name == nullptr || std::strlen(name) < skip)
        return;
    if (const uint32_t* index = FindIndex(name + skip))
        CreateResource(*index);
}

void ResourcePackage::UnloadResource(const char* name)
{
    const size_t skip = mountPrefix_.size();
    if (name == nullptr || std::strlen(name) < skip)
        return;
    // Only the package's hold is released; the resource lives on while others still refer to it.
    if (const uint32_t* index = FindIndex(name + skip))
        Forget(*index);
}

void ResourcePackage::ReleaseUnused()
{
    for (uint32_t i = 0; i < resources_.size(); ++i) {
        QORVResource* resource = resources_[i];
        if (resource == nullptr)
            continue;
        const RefCountBlock* block = resource->PeekRefCountBlock();
        // A strong count under 2 is taken as only the package's own hold, as is a resource with no
        // count block. So a count of 1 is forgotten and a count of 3 is kept.
        if (block == nullptr || block->strong < 2)
            Forget(i);
    }
}

void ResourcePackage::ForEachEntry(PackageEntryVisitor& visitor)
{
    // Only named entries are visited, once for each of their names.
    for (const auto& [name, index] : names_) {
        const PackageEntry& entry = entries_[index];
        MMapStream stream = slabs_[entry.slab];
        stream.SetCursor(entry.offset);
        uint32_t offset = entry.offset;
        uint32_t size = entry.size;
        // Load refused BLOB entries shorter than their header.
        if (entry.tag == kTagBlob) {
            // A BLOB's file starts after its header. For example, offset 100 and size 40 become
            // offset 100 + kSize and size 40 - kSize.
            stream.SetCursor(offset + ResourceHeader::kSize);
            offset += ResourceHeader::kSize;
            size -= ResourceHeader::kSize;
        }
        visitor.VisitEntry(name, stream, offset, size);
    }
}

void ResourcePackage::WriteDump(VfsFile* file) const
{
    // One line is written for each name, then the number of loaded entries against the size of the
    // whole entry table.
    VfsPrintf(file, "==== %s ====\n\n", mountPrefix_.c_str());
    uint32_t loaded = 0;
    for (const auto& [name, index] : names_) {
        const PackageEntry& entry = entries_[index];
        const bool exists = resources_[index] != nullptr;
        loaded += exists ? 1 : 0;
        VfsPrintf(file, "[ %s ] = { loaded = %s, slab = %u, size = %u, offset = %u }\n", name.c_str(),
                  exists ? "YES" : "NO", entry.slab, entry.size, entry.offset);
    }
    VfsPrintf(file, "\nTOTAL LOADED: %u / %u\n\n", loaded, uint32_t(entries_.size()));
}

// A linear scan that returns the first name mapped to the index, or an empty string for an unnamed
// entry.
std::string ResourcePackage::EntryName(uint32_t index) const
{
    for (const auto& [name, named] : names_) {
        if (named == index)
            return name;
    }
    return std::string();
}
