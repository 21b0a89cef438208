#include "vfs/ZipArchive.h"

#include <algorithm>
#include <vector>

#include <unzip.h>

#include "util/ByteOrder.h"
#include "vfs/ZipEntryStream.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint64_t kZip64LocatorSize = 20;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kSearchWindow = 256;
constexpr uint64_t kWindowStep = 252;  // windows overlap by 4 bytes

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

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
    if (FindEndRecord(file.get(), fileSize, record) != 0)
        return -1;
    uint8_t locator[4];
    if (record.position >= kZip64LocatorSize &&
        ReadAt(file.get(), record.position - kZip64LocatorSize, locator, sizeof locator) &&
        LoadLE32(locator) == kZip64LocatorSignature) {
        file.reset();
        archivePath_ = path;
        root.Clear();
        return ReadZip64Directory(path);
    }
    if (record.thisDisk != 0 || record.directoryDisk != 0 || record.entriesOnDisk != record.totalEntries)
        return -1;
    archivePath_ = path;
    root.Clear();
    return ReadCentralDirectory(file.get(), fileSize, record);
}

int ZipArchive::ReadCentralDirectory(FILE* file, uint64_t fileSize, const EndRecord& record)
{
    uint64_t position = record.directoryOffset;
    if (position > fileSize || uint64_t(record.totalEntries) * kCentralHeaderSize > fileSize - position)
        return -1;
    std::vector<char> name;
    for (uint32_t i = 0; i < record.totalEntries; ++i) {
        uint8_t header[kCentralHeaderSize];
        if (position + kCentralHeaderSize > fileSize || !ReadAt(file, position, header, sizeof header))
            return -1;
        if (LoadLE32(header) != kCentralSignature)
            return -1;
        const uint16_t nameLength = LoadLE16(header + 28);
        const uint16_t extraLength = LoadLE16(header + 30);
        const uint16_t commentLength = LoadLE16(header + 32);
        position += kCentralHeaderSize;
        if (position + nameLength + extraLength + commentLength > fileSize)
            return -1;
        name.resize(size_t(nameLength) + 1);
        if (nameLength > 0 && std::fread(name.data(), 1, nameLength, file) != nameLength)
            return -1;
        name[nameLength] = '\0';
        position += uint64_t(nameLength) + extraLength + commentLength;

        auto entry = std::make_unique<ZipArchiveEntry>();
        entry->method = LoadLE16(header + 10);
        entry->crc32 = LoadLE32(header + 16);
        entry->compressedSize = LoadLE32(header + 20);
        entry->uncompressedSize = LoadLE32(header + 24);
        entry->localHeaderOffset = LoadLE32(header + 42);
        AddEntry(std::move(entry), std::string(name.data(), nameLength), this);
    }
    return 0;
}

int ZipArchive::ReadZip64Directory(const std::string& path)
{
    std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(path.c_str()), unzClose);
    if (!zip)
        return -1;
    std::vector<char> name(UINT16_MAX + 1);
    int step = unzGoToFirstFile(zip.get());
    for (; step == UNZ_OK; step = unzGoToNextFile(zip.get())) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip.get(), &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            return -1;
        if (info.compressed_size > UINT32_MAX || info.uncompressed_size > UINT32_MAX)
            continue;
        auto entry = std::make_unique<ZipArchiveEntry>();
        entry->method = uint16_t(info.compression_method);
        entry->crc32 = uint32_t(info.crc);
        entry->compressedSize = uint32_t(info.compressed_size);
        entry->uncompressedSize = uint32_t(info.uncompressed_size);
        // Opening the entry raw checks its local header and finds its data.
        if (entry->method == ZipArchiveEntry::kStored || entry->method == ZipArchiveEntry::kDeflated) {
            if (unzOpenCurrentFile2(zip.get(), nullptr, nullptr, 1) != UNZ_OK)
                continue;
            const ZPOS64_T data = unzGetCurrentFileZStreamPos64(zip.get());
            unzCloseCurrentFile(zip.get());
            if (data > UINT32_MAX)
                continue;
            entry->dataOffset = uint32_t(data);
        }
        AddEntry(std::move(entry), std::string(name.data(), std::min<size_t>(info.size_filename, UINT16_MAX)), this);
    }
    return step == UNZ_END_OF_LIST_OF_FILE ? 0 : -1;
}

std::unique_ptr<ArchiveStream> ZipArchive::OpenStream(const std::string& localPath)
{
    return ZipEntryStream::Open(*this, localPath);
}

int ZipArchive::Stat(const std::string& localPath, VfsStatRecord& record)
{
    return 0;
}
