/*
 * Opens a zip archive by finding its end-of-central-directory record near the file's end. When a
 * locator precedes that record, its fields are replaced with those of the zip64 end record.
 * Archives split over disks are rejected. The central directory is then walked, and one
 * ZipArchiveEntry is filed per header in the archive's tree, with this archive as owner. Sizes and
 * offsets are narrowed to 32 bits for ZipEntryStream, so larger entries are skipped. The FILE is
 * open only during Open, and FileHandle closes it on every return.
 */
#include "vfs/ZipArchive.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "util/ByteOrder.h"
#include "vfs/ZipEntryStream.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint64_t kZip64EndSize = 56;
constexpr uint64_t kZip64LocatorSize = 20;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kInZip64Extra = 0xFFFFFFFF;  // a 32-bit field whose value is in the zip64 extra field
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kSearchWindow = 256;
constexpr uint64_t kWindowStep = 252;  // windows overlap by 4 bytes

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Succeeds only when all size bytes were read; a short read at the file's end counts as failure.
bool ReadAt(FILE* file, uint64_t offset, void* buffer, size_t size)
{
    return std::fseek(file, long(offset), SEEK_SET) == 0 && std::fread(buffer, 1, size, file) == size;
}

// Scans one window from its last possible position down; the hit nearest the
// end wins.
bool ScanWindow(const uint8_t* bytes, size_t length, size_t& hit)
{
    if (length < 4)
        return false;
    // i starts one past the last position where four bytes fit and is decremented before use, so
    // it visits length - 4 down to 0; a 22-byte window is tried from 18 down.
    for (size_t i = length - 4 + 1; i-- > 0;) {
        if (LoadLE32(bytes + i) == kEndSignature) {
            hit = i;
            return true;
        }
    }
    return false;
}

}  // namespace

// The search walks back from the end in overlapping windows over the whole
// file, however long the archive comment is.
int ZipArchive::FindEndRecord(FILE* file, uint64_t fileSize, EndRecord& record)
{
    if (fileSize < kEndRecordSize)
        return -1;
    // Example: a 600-byte file is read at 344 (256 bytes), then at 92, then at 0. Each window
    // overlaps the previous one by 4 bytes, so a signature crossing a boundary is still seen.
    // After the window at 0, the search fails.
    uint64_t offset = fileSize > kSearchWindow ? fileSize - kSearchWindow : 0;
    uint8_t window[kSearchWindow];
    for (;;) {
        const size_t length = size_t(std::min<uint64_t>(kSearchWindow, fileSize - offset));
        if (!ReadAt(file, offset, window, length))
            return -1;
        size_t hit = 0;
        if (ScanWindow(window, length, hit)) {
            const uint64_t at = offset + hit;
            uint8_t bytes[kEndRecordSize];
            // A signature too close to the end for a whole 22-byte record ends the search with a
            // failure rather than a look further back.
            if (at + kEndRecordSize > fileSize || !ReadAt(file, at, bytes, sizeof bytes))
                return -1;
            record.position = at;
            record.thisDisk = LoadLE16(bytes + 4);
            record.directoryDisk = LoadLE16(bytes + 6);
            record.entriesOnDisk = LoadLE16(bytes + 8);
            record.totalEntries = LoadLE16(bytes + 10);
            record.directorySize = LoadLE32(bytes + 12);
            record.directoryOffset = LoadLE32(bytes + 16);
            return 0;
        }
        if (offset == 0)
            return -1;
        offset = offset > kWindowStep ? offset - kWindowStep : 0;
    }
}

int ZipArchive::ReadZip64EndRecord(FILE* file, EndRecord& record)
{
    uint8_t locator[kZip64LocatorSize];
    // Without a readable locator the archive is a plain zip, and 0 leaves the record as found.
    if (record.position < kZip64LocatorSize ||
        !ReadAt(file, record.position - kZip64LocatorSize, locator, sizeof locator) ||
        LoadLE32(locator) != kZip64LocatorSignature)
        return 0;
    const uint64_t at = LoadLE64(locator + 8);
    uint8_t bytes[kZip64EndSize];
    // The zip64 end record must fit wholly between its offset and the locator. The subtractions
    // are ordered so that an offset past the locator fails instead of wrapping around.
    if (at > record.position - kZip64LocatorSize || record.position - kZip64LocatorSize - at < kZip64EndSize ||
        !ReadAt(file, at, bytes, sizeof bytes) || LoadLE32(bytes) != kZip64EndSignature)
        return -1;
    record.thisDisk = LoadLE32(bytes + 16);
    record.directoryDisk = LoadLE32(bytes + 20);
    record.entriesOnDisk = LoadLE64(bytes + 24);
    record.totalEntries = LoadLE64(bytes + 32);
    record.directorySize = LoadLE64(bytes + 40);
    record.directoryOffset = LoadLE64(bytes + 48);
    return 0;
}

int ZipArchive::Open(const std::string& path)
{
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return -1;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file.get());
    if (end < 0)
        return -1;
    const uint64_t fileSize = uint64_t(end);

    EndRecord record;
    if (FindEndRecord(file.get(), fileSize, record) != 0 || ReadZip64EndRecord(file.get(), record) != 0)
        return -1;
    // Only single-disk archives are accepted: the directory must be on disk 0 and hold every
    // entry.
    if (record.thisDisk != 0 || record.directoryDisk != 0 || record.entriesOnDisk != record.totalEntries)
        return -1;
    archivePath_ = path;
    // Clearing first lets a second Open replace the entries rather than add to them.
    root.Clear();
    return ReadCentralDirectory(file.get(), fileSize, record);
}

namespace {

// The values of the zip64 extra field for the fields that hold kInZip64Extra,
// in the order the format gives them; false when the field is missing or
// short.
bool ApplyZip64Extra(const std::vector<uint8_t>& extra, std::initializer_list<uint64_t*> fields)
{
    // Walks the extra field's id/size blocks. Inside the zip64 block, only the fields holding the
    // marker take 8 bytes each, in turn. Example: when only the local header offset is marked, it
    // is read from the block's first 8 bytes.
    for (size_t at = 0; at + 4 <= extra.size();) {
        const uint16_t id = LoadLE16(extra.data() + at);
        const size_t size = LoadLE16(extra.data() + at + 2);
        at += 4;
        if (size > extra.size() - at)
            return false;
        if (id == kZip64ExtraId) {
            size_t used = 0;
            for (uint64_t* field : fields) {
                if (*field != kInZip64Extra)
                    continue;
                if (used + 8 > size)
                    return false;
                *field = LoadLE64(extra.data() + at + used);
                used += 8;
            }
            return true;
        }
        at += size;
    }
    return false;
}

}  // namespace

int ZipArchive::ReadCentralDirectory(FILE* file, uint64_t fileSize, const EndRecord& record)
{
    uint64_t position = record.directoryOffset;
    // Every header takes at least 46 bytes, so an entry count larger than the bytes after the
    // offset allow is rejected before the loop.
    if (position > fileSize || record.totalEntries > (fileSize - position) / kCentralHeaderSize)
        return -1;
    std::vector<char> name;
    std::vector<uint8_t> extra;
    for (uint64_t i = 0; i < record.totalEntries; ++i) {
        uint8_t header[kCentralHeaderSize];
        if (position + kCentralHeaderSize > fileSize || !ReadAt(file, position, header, sizeof header))
            return -1;
        if (LoadLE32(header) != kCentralSignature)
            return -1;
        const uint16_t nameLength = LoadLE16(header + 28);
        const uint16_t extraLength = LoadLE16(header + 30);
        const uint16_t commentLength = LoadLE16(header + 32);
        position += kCentralHeaderSize;
        // The name, extra field and comment must all lie inside the file before any of them is
        // read.
        if (position + nameLength + extraLength + commentLength > fileSize)
            return -1;
        name.resize(size_t(nameLength) + 1);
        // No seek is needed: ReadAt left the file just past the header, where the name begins, and
        // the extra field follows the name.
        if (nameLength > 0 && std::fread(name.data(), 1, nameLength, file) != nameLength)
            return -1;
        name[nameLength] = '\0';
        position += uint64_t(nameLength) + extraLength + commentLength;

        uint64_t compressedSize = LoadLE32(header + 20);
        uint64_t uncompressedSize = LoadLE32(header + 24);
        uint64_t localHeaderOffset = LoadLE32(header + 42);
        if (compressedSize == kInZip64Extra || uncompressedSize == kInZip64Extra ||
            localHeaderOffset == kInZip64Extra) {
            // The extra field is read only when a 32-bit field holds the marker.
            extra.resize(extraLength);
            if (extraLength > 0 && std::fread(extra.data(), 1, extraLength, file) != extraLength)
                return -1;
            if (!ApplyZip64Extra(extra, {&uncompressedSize, &compressedSize, &localHeaderOffset}))
                return -1;
            // A 32-bit stream cannot address the entry: it is left out.
            if (compressedSize > UINT32_MAX || uncompressedSize > UINT32_MAX || localHeaderOffset > UINT32_MAX)
                continue;
        }

        auto entry = std::make_unique<ZipArchiveEntry>();
        entry->method = LoadLE16(header + 10);
        entry->crc32 = LoadLE32(header + 16);
        entry->compressedSize = uint32_t(compressedSize);
        entry->uncompressedSize = uint32_t(uncompressedSize);
        entry->localHeaderOffset = uint32_t(localHeaderOffset);
        // The name is built from its length, so no terminator is needed. This archive is recorded
        // as owner, which ZipEntryStream::Open checks.
        AddEntry(std::move(entry), std::string(name.data(), nameLength), this);
    }
    return 0;
}

std::unique_ptr<ArchiveStream> ZipArchive::OpenStream(const std::string& localPath)
{
    return ZipEntryStream::Open(*this, localPath);
}

int ZipArchive::Stat(const std::string& localPath, VfsStatRecord& record)
{
    return 0;
}
