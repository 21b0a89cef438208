// The fuzz targets without libFuzzer, in the normal test build:
//
//   corvanta_fuzz write-seeds DIR          writes DIR/<target>/<seed> for every target
//   corvanta_fuzz replay TARGET PATH...    runs every file (of the folders) through TARGET
//
// A replay fails by crashing, by a sanitizer report, by a target's own check,
// or when it found no input at all.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"

namespace fs = std::filesystem;

namespace {

int WriteSeeds(const fs::path& folder)
{
    size_t written = 0;
    for (const FuzzTarget* target : FuzzTargets()) {
        const fs::path dir = folder / target->name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const FuzzSeed& seed : target->seeds()) {
            std::ofstream out(dir / seed.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", (dir / seed.name).c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("%zu seeds for %zu targets in %s\n", written, FuzzTargets().size(), folder.c_str());
    return 0;
}

std::vector<fs::path> InputFiles(const std::vector<fs::path>& paths)
{
    std::vector<fs::path> files;
    for (const fs::path& path : paths) {
        if (fs::is_directory(path)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
        } else if (fs::is_regular_file(path)) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

int Replay(const FuzzTarget& target, const std::vector<fs::path>& paths)
{
    const std::vector<fs::path> files = InputFiles(paths);
    if (files.empty()) {
        std::fprintf(stderr, "%s: no inputs to replay\n", target.name);
        return 1;
    }
    // The readers log a great deal; what a failure shows goes to stderr.
    std::fflush(stdout);
    const int console = ::dup(STDOUT_FILENO);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    for (const fs::path& file : files) {
        std::fprintf(stderr, "replaying %s\n", file.c_str());
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        bytes.reserve(1);  // an empty input still has an address, as libFuzzer gives it
        target.run(bytes.data(), bytes.size());
        FinishFuzzRun();
    }
    std::fflush(stdout);
    ::dup2(console, STDOUT_FILENO);
    std::printf("%s: %zu inputs replayed\n", target.name, files.size());
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: corvanta_fuzz write-seeds DIR\n       corvanta_fuzz replay TARGET PATH...\ntargets:");
    for (const FuzzTarget* target : FuzzTargets())
        std::fprintf(stderr, " %s", target->name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "write-seeds")
        return WriteSeeds(args[1]);
    if (args.size() >= 3 && args[0] == "replay") {
        const FuzzTarget* target = FindFuzzTarget(args[1]);
        if (!target)
            return Usage();
        return Replay(*target, std::vector<fs::path>(args.begin() + 2, args.end()));
    }
    return Usage();
}
