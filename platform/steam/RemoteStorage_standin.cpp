/*
 * Plays the cloud storage with a plain folder. SetRemoteStorageFolder replaces or drops a
 * file-scope FolderStorage, and SteamRemoteStorage hands out that object or null. Each
 * FolderStorage call first rejects names that are not plain, then joins the folder and the name
 * with a slash and opens the file with stdio for that call alone. Replacing or dropping the folder
 * destroys the previous object, so a pointer taken earlier from SteamRemoteStorage no longer
 * refers to live storage.
 */
#include "platform/steam/RemoteStorage.h"

#include <cstdio>
#include <memory>
#include <string>

namespace platform {

namespace {

// Cloud files are named without folders: a name that holds a separator or
// is a dot name is not a cloud file.
bool IsPlainName(const char* name)
{
    if (!name || !*name)
        return false;
    std::string text = name;
    // Rejecting separators and dot names keeps every path inside the folder: "../save" and
    // "sub/save" both fail.
    return text.find_first_of("/\\") == std::string::npos && text != "." && text != "..";
}

class FolderStorage final : public RemoteStorage {
public:
    explicit FolderStorage(std::string folder) : folder_(std::move(folder)) {}

    bool FileWrite(const char* name, const void* data, int32_t size) override
    {
        if (!IsPlainName(name) || size < 0)
            return false;
        FILE* file = std::fopen(PathOf(name).c_str(), "wb");
        if (!file)
            return false;
        // A short write and a failing fclose, which flushes buffered data, both make the call
        // answer false.
        bool written = std::fwrite(data, 1, size_t(size), file) == size_t(size);
        return std::fclose(file) == 0 && written;
    }

    bool FileExists(const char* name) override
    {
        if (!IsPlainName(name))
            return false;
        FILE* file = std::fopen(PathOf(name).c_str(), "rb");
        if (file)
            std::fclose(file);
        return file != nullptr;
    }

    int32_t GetFileSize(const char* name) override
    {
        if (!IsPlainName(name))
            return 0;
        FILE* file = std::fopen(PathOf(name).c_str(), "rb");
        if (!file)
            return 0;
        // The size comes from seeking to the end. A failed seek, an empty file or a file over
        // INT32_MAX bytes all report 0.
        long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : 0;
        std::fclose(file);
        return size > 0 && size <= INT32_MAX ? int32_t(size) : 0;
    }

    int32_t FileRead(const char* name, void* buffer, int32_t size) override
    {
        if (!IsPlainName(name) || size <= 0)
            return 0;
        FILE* file = std::fopen(PathOf(name).c_str(), "rb");
        if (!file)
            return 0;
        // Reads at most size bytes from the start of the file; a shorter file yields its whole
        // length.
        size_t got = std::fread(buffer, 1, size_t(size), file);
        std::fclose(file);
        return int32_t(got);
    }

private:
    std::string PathOf(const char* name) const { return folder_ + "/" + name; }

    std::string folder_;
};

std::unique_ptr<FolderStorage> storage;

}  // namespace

RemoteStorage* SteamRemoteStorage()
{
    return storage.get();
}

void SetRemoteStorageFolder(const char* folder)
{
    if (folder)
        storage = std::make_unique<FolderStorage>(folder);
    else
        storage.reset();
}

}  // namespace platform
