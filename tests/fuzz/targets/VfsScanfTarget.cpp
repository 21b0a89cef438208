// Formatted input: the input is the text of a file, read with each of a set
// of formats (the io library's number format first) until a call stops
// moving, once from a real file and once from a stored zip entry.

#include <functional>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "support/ZipFixture.h"
#include "vfs/VfsFile.h"
#include "vfs/VfsScanf.h"
#include "vfs/ZipArchive.h"

namespace {

// Caps the calls one format makes on one file.
constexpr int kMaxCalls = 64;

// Room for any conversion's result; %s may take the whole file.
struct Targets {
    // text and more hold textSize + 1 chars, because %s can take the whole file plus its
    // terminating zero. A 10-byte file gives 11 chars.
    explicit Targets(size_t textSize) : text(textSize + 1), more(textSize + 1) {}
    double d = 0;
    float f[3] = {};
    int i[3] = {};
    unsigned u[2] = {};
    unsigned long lu = 0;
    char c = 0;
    std::vector<char> text;
    std::vector<char> more;
};

using Scan = std::function<int(VfsFile*, Targets&)>;

const std::vector<Scan>& Scans()
{
    // Built once per process. Formats cover suppressed conversions (%*d, %*s), a width-limited %5s
    // and %3d, literal text and %%.
    static const std::vector<Scan> scans = {
        [](VfsFile* f, Targets& t) { return VfsScanf(f, "%lf", &t.d); },
        [](VfsFile* f, Targets& t) { return VfsScanf(f, "%d %d", &t.i[0], &t.i[1]); },
        [](VfsFile* f, Targets& t) { return VfsScanf(f, "%x,%5s", &t.u[0], t.text.data()); },
        [](VfsFile* f, Targets& t) { return VfsScanf(f, "%*d%c", &t.c); },
        [](VfsFile* f, Targets& t) { return VfsScanf(f, "%e%o%u", &t.f[0], &t.i[2], &t.u[1]); },
        [](VfsFile* f, Targets& t) { return VfsScanf(f, "%3d%s %*s", &t.i[0], t.text.data()); },
        [](VfsFile* f, Targets& t) { return VfsScanf(f, "abc%d%%%s", &t.i[1], t.more.data()); },
        [](VfsFile* f, Targets& t) { return VfsScanf(f, "%g%G%X%lx", &t.f[1], &t.f[2], &t.u[0], &t.lu); },
    };
    return scans;
}

void ScanAll(VfsFile* file, const Scan& scan, Targets& targets)
{
    // Reading stops when a call converts nothing or hits the end (a result of 0 or less), when the
    // position does not move, or after 64 calls.
    for (int call = 0; call < kMaxCalls; ++call) {
        const long before = VfsTell(file);
        if (scan(file, targets) <= 0 || VfsTell(file) == before)
            return;
    }
}

void Run(const uint8_t* data, size_t size)
{
    // The same text is written as a plain file and as the stored zip entry "f", so both read paths
    // see identical bytes.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = WriteFuzzFile("scanf.txt", text);
    const std::vector<uint8_t> zip = ZipBuilder().Stored("f", text).Build().bytes;
    const std::string zipPath = WriteFuzzFile("scanf.zip", zip.data(), zip.size());
    ZipArchive archive;
    archive.Open(zipPath);
    // One Targets is sized once from the input and reused by every format.
    Targets targets(size);
    for (const Scan& scan : Scans()) {
        if (VfsFile* file = VfsOpen(path.c_str(), "r")) {
            ScanAll(file, scan, targets);
            VfsClose(file);
        }
        // The archive entry is wrapped in a VfsFile with isArchive set, so VfsScanf reads it
        // through the archive stream.
        VfsFile entry;
        entry.stream = archive.OpenStream("f");
        FuzzExpect(entry.stream != nullptr, "the stored entry does not open");
        entry.isArchive = 1;
        ScanAll(&entry, scan, targets);
    }
}

std::vector<FuzzSeed> Seeds()
{
    // Seeds mix valid numbers with cut-off forms such as "2e+x", "0x" and "9.", plus runs of
    // signs.
    return {
        {"numbers", BytesOf("12 34 -12x 1.e5 2e+x 0x1f, 017 42")},
        {"floats", BytesOf("3.25 -0.5e-3 +7 1e400 .5 9.")},
        {"strings", BytesOf("  abc def\tghi\njkl")},
        {"literal", BytesOf("abc12%rest abc7%x")},
        {"hex", BytesOf("0xZ 0x 0Xff ffff,abcdefgh 00012")},
        {"signs", BytesOf("+-+-12--3 ++ -")},
    };
}

}  // namespace

CORVANTA_FUZZ_TARGET(scanf, Run, Seeds)
