#pragma once
// A zip file mounted in the virtual file system, read through its central
// directory. Entries are stored or raw-deflated; nothing checks their CRC.
// The zip file is read with the C runtime on its real path, never through the
// virtual file system.

#include <cstdint>
#include <cstdio>
#include <string>

#include "vfs/MountableArchive.h"

class ZipArchiveEntry : public ArchiveEntry {
public:
    uint32_t localHeaderOffset = 0;
    uint32_t crc32 = 0;
    uint16_t method = 0;  // 0 stored, anything else raw deflate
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
        uint16_t thisDisk = 0;
        uint16_t directoryDisk = 0;
        uint16_t entriesOnDisk = 0;
        uint16_t totalEntries = 0;
        uint32_t directorySize = 0;
        uint32_t directoryOffset = 0;
    };

    static int FindEndRecord(FILE* file, uint64_t fileSize, EndRecord& record);
    int ReadCentralDirectory(FILE* file, uint64_t fileSize, const EndRecord& record);

    std::string archivePath_;
};
