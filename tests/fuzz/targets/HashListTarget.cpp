// The data-file digest list: the input is "hashes.dat", read from the working
// directory of the virtual file system, a folder holding the files the seeds
// name.

#include <openssl/evp.h>
#include <sys/stat.h>

#include <string>

#include "core/GlobalsRegistry.h"
#include "data/DIVAEnvironment.h"
#include "fuzz/FuzzSupport.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// Each pair is a file name and its contents. Folder() writes these files under the hashes folder,
// and Seeds() builds records from the same pairs, so the "all-match" seed lists digests that agree
// with the files on disk.
const std::string kListed[][2] = {{"a.txt", "abc"}, {"sub/blob.bin", std::string(3000, 'Z')}};

const std::string& Folder()
{
    // The static initializer runs once per process, so the listed files are written only once. The
    // return values of mkdir are not checked: when a folder already exists, mkdir fails with
    // EEXIST and the file writes still go ahead.
    static const std::string folder = [] {
        const std::string path = FuzzFolder() + "hashes/";
        ::mkdir(path.c_str(), 0777);
        ::mkdir((path + "sub").c_str(), 0777);
        for (const auto& [name, contents] : kListed)
            WriteFuzzFile("hashes/" + name, contents);
        return path;
    }();
    return folder;
}

void Run(const uint8_t* data, size_t size)
{
    FuzzEngineState();
    const std::string& folder = Folder();
    // The input replaces hashes.dat on every run, next to the listed files, before the working
    // directory is switched to that folder.
    WriteFuzzFile("hashes/hashes.dat", data, size);
    VirtualFileSystem& vfs = VirtualFileSystem::Instance();
    // The previous working directory is saved here and restored after the check, so later work in
    // the same process resolves relative paths as before. The restore only happens if
    // VerifyDataHashes returns.
    const std::string saved = vfs.GetWorkingDirectory();
    vfs.SetWorkingDirectory(folder.c_str());
    Registry<DIVAEnvironment>()->VerifyDataHashes();
    vfs.SetWorkingDirectory(saved.c_str());
}

// Encodes the value as four little-endian bytes. For example, 5 becomes 05 00 00 00, and
// 0xFFFFFFF0 becomes F0 FF FF FF.
std::string U32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A record is a 4-byte name length, the name, then the 16-byte MD5 of the contents. For "a.txt"
// that is 4 + 5 + 16 = 25 bytes.
std::string Record(const std::string& name, const std::string& contents)
{
    unsigned char digest[16];
    unsigned int size = 0;
    EVP_Digest(contents.data(), contents.size(), digest, &size, EVP_md5(), nullptr);
    return U32(uint32_t(name.size())) + name + std::string(reinterpret_cast<char*>(digest), 16);
}

std::vector<FuzzSeed> Seeds()
{
    // "cut-short" drops the last 5 bytes, so the final digest is truncated. "long-name" claims a
    // name of 0xFFFFFFF0 bytes but supplies only five.
    std::string good;
    for (const auto& [name, contents] : kListed)
        good += Record(name, contents);
    return {
        {"all-match", BytesOf(good)},
        {"changed-and-missing", BytesOf(Record("a.txt", "abd") + Record("gone.txt", "x"))},
        {"cut-short", BytesOf(good.substr(0, good.size() - 5))},
        {"long-name", BytesOf(U32(0xFFFFFFF0u) + "a.txt")},
        {"empty", {}},
    };
}

}  // namespace

CORVANTA_FUZZ_TARGET(hash_list, Run, Seeds)
