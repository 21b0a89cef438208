#pragma once
// The store client's cloud storage for saved games, as the engine uses it:
// whole files by name. There is no store client on this platform: a stand-in
// answers "not running" unless it has been pointed at a folder, which then
// plays the cloud.

#include <cstdint>

namespace platform {

class RemoteStorage {
public:
    virtual ~RemoteStorage() = default;
    // True when all `size` bytes were stored.
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    virtual bool FileExists(const char* name) = 0;
    // 0 for a missing file.
    virtual int32_t GetFileSize(const char* name) = 0;
    // The number of bytes read into buffer, at most size.
    virtual int32_t FileRead(const char* name, void* buffer, int32_t size) = 0;
};

// The cloud storage, or null when the store client is not running.
RemoteStorage* SteamRemoteStorage();

// Points the stand-in at a folder that plays the cloud; null: not running.
void SetRemoteStorageFolder(const char* folder);

}  // namespace platform
