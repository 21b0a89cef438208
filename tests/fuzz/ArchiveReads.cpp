/*
 * Walks an archive's directory tree and opens each file as a stream, reading it whole in chunks
 * and then checking that reads after seeks, a line read and a re-read pushed-back byte all agree
 * with that whole read. Each child directory is also passed to Stat before its files are read.
 */
#include "fuzz/ArchiveReads.h"

#include <string>

#include "fuzz/FuzzSupport.h"
#include "vfs/MountableArchive.h"

namespace {

// A forged size can promise gigabytes; reading stops here.
constexpr size_t kReadLimit = 1 << 20;

std::string ReadRest(ArchiveStream& stream)
{
    std::string out;
    char chunk[1000];
    // A file that reaches the limit skips every later check, since its whole read is cut short.
    while (out.size() < kReadLimit) {
        const uint32_t got = stream.Read(chunk, sizeof chunk);
        if (got == 0)
            break;
        out.append(chunk, got);
    }
    return out;
}

void ReadFile(MountableArchive& archive, const std::string& path)
{
    auto stream = archive.OpenStream(path);
    if (!stream)
        return;
    const std::string whole = ReadRest(*stream);
    stream->IsAtEnd();
    if (whole.size() >= kReadLimit)
        return;
    // Back into the data, to the start, forwards across windows, to the end.
    for (size_t at : {whole.size() / 2, size_t(0), whole.size() - whole.size() / 3, whole.size()}) {
        if (stream->Seek(int64_t(at), 0) != 0)
            continue;
        char piece[300];
        const uint32_t got = stream->Read(piece, sizeof piece);
        FuzzExpect(whole.compare(at, got, piece, got) == 0, "a read after a seek differs from the whole read");
    }
    if (stream->Seek(0, 0) == 0) {
        char line[200];
        const uint32_t got = stream->ReadLine(line, sizeof line);
        FuzzExpect(whole.compare(0, got, line, got) == 0, "a line differs from the whole read");
        // The line's last byte is pushed back only when a line was read, and the next single-byte
        // read must return it.
        if (got != 0 && stream->Ungetc(static_cast<unsigned char>(line[got - 1])) == 0) {
            char again = 0;
            FuzzExpect(stream->Read(&again, 1) == 1 && again == line[got - 1], "a pushed-back byte is lost");
        }
    }
    // Ends with a seek near the end and a read to the end, with no result checked.
    stream->Seek(-7, 2);
    ReadRest(*stream);
}

void ReadDirectory(MountableArchive& archive, const ArchiveDirectory& directory, const std::string& prefix)
{
    for (const auto& [name, entries] : directory.files)
        ReadFile(archive, prefix + name);
    for (const auto& [name, child] : directory.children) {
        VfsStatRecord record;
        archive.Stat(prefix + name, record);
        ReadDirectory(archive, *child, prefix + name);
    }
}

}  // namespace

void ReadEveryArchiveFile(MountableArchive& archive)
{
    ReadDirectory(archive, archive.root, "");
}
