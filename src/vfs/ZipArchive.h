#pragma once
// A zip file mounted in the virtual file system, read through its central
// directory (in the zip64 layout too). Stored and raw-deflated entries open;
// other methods are refused. Nothing checks their CRC.
// The zip file is read with the C runtime on its real path, never through the
// virtual file system.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "vfs/MountableArchive.h"

class ZipArchiveEntry : public ArchiveEntry {
public:
    static constexpr uint16_t kStored = 0;
    static constexpr uint16_t kDeflated = 8;

    uint32_t localHeaderOffset = 0;
    // Set where the directory reader has checked the local header itself.
    std::optional<uint32_t> dataOffset;
    uint32_t crc32 = 0;
    uint16_t method = 0;  // only stored and deflated entries open
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
};

class ZipArchive : public MountableArchive {
public:
    ZipArchive() = default;
    ~ZipArchive() override = default;

    // 0, or -1 for a file that is missing, split, truncated or inconsistent.
    // Entries filed before a failure stay filed.
    int Open(const std::string& path);

    std::unique_ptr<ArchiveStream> OpenStream(const std::string& localPath) override;
    // Paths inside a zip archive are reported missing: the record is left.
    int Stat(const std::string& localPath, VfsStatRecord& record) override;

    const std::string& ArchivePath() const { return archivePath_; }

private:
    struct EndRecord {
        uint64_t position = 0;
        uint16_t thisDisk = 0;
        uint16_t directoryDisk = 0;
        uint16_t entriesOnDisk = 0;
        uint16_t totalEntries = 0;
        uint32_t directorySize = 0;
        uint32_t directoryOffset = 0;
    };

    static int FindEndRecord(FILE* file, uint64_t fileSize, EndRecord& record);
    int ReadCentralDirectory(FILE* file, uint64_t fileSize, const EndRecord& record);
    // The zip64 layout, through minizip's 64-bit reader. Entries beyond what a
    // 32-bit stream can address are left out.
    int ReadZip64Directory(const std::string& path);

    std::string archivePath_;
};
