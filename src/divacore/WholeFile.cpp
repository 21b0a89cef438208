/*
 * Implements the whole-file helpers on C stdio. A unique_ptr with an fclose deleter closes each
 * opened file on every return path, and the filesystem calls use their error_code overloads.
 */
#include "divacore/WholeFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool ReadWholeFile(const char* path, std::string& bytes)
{
    bytes.clear();
    // A null path, a missing file or a folder fails before fopen, with bytes already emptied.
    if (!path || !IsExistingFile(path))
        return false;
    FileHandle file(std::fopen(path, "rb"));
    if (!file)
        return false;
    char block[4096];
    size_t count;
    while ((count = std::fread(block, 1, sizeof block, file.get())) > 0)
        bytes.append(block, count);
    // fread returning 0 ends the loop on both end of file and error; ferror tells the two apart.
    return !std::ferror(file.get());
}

bool WriteWholeFile(const char* path, const std::string& bytes)
{
    if (!path || *path == '\0')
        return false;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    FileHandle file(std::fopen(path, "wb+"));
    if (!file)
        return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

bool IsExistingFile(const char* path)
{
    std::error_code error;
    return path && std::filesystem::is_regular_file(path, error);
}
