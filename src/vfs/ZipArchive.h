#pragma once
// A zip file mounted in the virtual file system, read through its central
// directory, in the zip64 layout too. Stored and raw-deflated entries open;
// other methods are refused. Nothing checks their CRC.
// The zip file is read with the C runtime on its real path, never through the
// virtual file system.

#include <cstdint>
#include <cstdio>
#include <string>

#include "vfs/MountableArchive.h"

class ZipArchiveEntry : public ArchiveEntry {
public:
    static constexpr uint16_t kStored = 0;
    static constexpr uint16_t kDeflated = 8;

    uint32_t localHeaderOffset = 0;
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
    // The end record's fields, widened to hold the zip64 end record's.
    struct EndRecord {
        uint64_t position = 0;
        uint32_t thisDisk = 0;
        uint32_t directoryDisk = 0;
        uint64_t entriesOnDisk = 0;
        uint64_t totalEntries = 0;
        uint64_t directorySize = 0;
        uint64_t directoryOffset = 0;
    };

    static int FindEndRecord(FILE* file, uint64_t fileSize, EndRecord& record);
    // Replaces the record's fields with those of the zip64 end record when a
    // locator precedes the end record; -1 for a locator that leads nowhere.
    static int ReadZip64EndRecord(FILE* file, EndRecord& record);
    int ReadCentralDirectory(FILE* file, uint64_t fileSize, const EndRecord& record);

    std::string archivePath_;
};
