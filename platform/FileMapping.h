#pragma once
// Read-only memory mapping of files, as the memory-mapped stream needs it.
// Handles are plain integers; kInvalidMapHandle marks none. Errors are the
// system's error numbers.

#include <cstdint>

namespace platform {

using MapHandle = intptr_t;
inline constexpr MapHandle kInvalidMapHandle = -1;

// Opens an existing file for reading, with a random-access hint.
MapHandle OpenFileForMapping(const char* path, uint32_t& error);
// A read-only mapping object over the whole of an open file.
MapHandle CreateFileMapping(MapHandle file, uint32_t& error);
bool GetMappedFileSize(MapHandle file, uint64_t& size);
void CloseMapHandle(MapHandle handle);

// Maps size bytes of the file from offset, read-only. Any offset is taken
// (the view is placed on the system's page boundary below it); a range that
// is empty or passes the file's end is refused. Null on failure.
const uint8_t* MapFileView(MapHandle mapping, uint64_t offset, uint64_t size, uint32_t& error);
void UnmapFileView(const uint8_t* base, uint64_t size);

// Reads up to n bytes at offset; the count read (short at the end, 0 on error).
uint32_t ReadFileAt(MapHandle file, uint64_t offset, void* dest, uint32_t n);

// The granularity at which address space is reserved.
uint64_t AllocationGranularity();
// The largest unreserved range of the process's address space, in bytes.
uint64_t LargestFreeAddressRange();

}  // namespace platform
