// Zip archives: the input is the archive file, opened from its path.

#include "fuzz/ArchiveReads.h"
#include "fuzz/FuzzSupport.h"
#include "support/ZipFixture.h"
#include "vfs/ZipArchive.h"

namespace {

// The bytes go to a file first because the archive is opened from a path. Open's result is not
// checked, so every input, well formed or not, reaches the read pass.
void Run(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("input.zip", data, size);
    ZipArchive archive;
    archive.Open(path);  // entries filed before a failure stay filed
    ReadEveryArchiveFile(archive);
}

// A seed is the built archive's raw bytes only.
FuzzBytes Image(const ZipBuilder& builder)
{
    return builder.Build().bytes;
}

// Stored and deflated entries, big entries in both forms, incompressible data, Zip64 records,
// folders with a rooted name and an archive comment, and an archive with no entries.
std::vector<FuzzSeed> Seeds()
{
    const std::string lines = NumberedLines(3000);
    const std::string big = NumberedLines(12000);  // streamed, not loaded whole
    return {
        {"stored", Image(ZipBuilder().Stored("a.txt", "alpha\nbeta\n").Stored("dir/b.txt", "b"))},
        {"deflated", Image(ZipBuilder().Deflated("lines.txt", lines).Stored("s", "x"))},
        {"streamed", Image(ZipBuilder().Deflated("big.txt", big).Stored("big-stored.txt", big))},
        {"incompressible", Image(ZipBuilder().Deflated("noise.bin", PseudoRandomBytes(9000, 7)))},
        {"zip64", Image(ZipBuilder().Deflated("a/b/c.txt", lines).Stored("d.txt", "d").Folder("e/").Zip64())},
        {"folders-comment",
         Image(ZipBuilder().Folder("empty/").Stored("deep/er/f.txt", "f").Stored("/rooted.txt", "r").Comment("note"))},
        {"empty", Image(ZipBuilder())},
    };
}

}  // namespace

// Registers Run and Seeds as the fuzz target named zip.
CORVANTA_FUZZ_TARGET(zip, Run, Seeds)
