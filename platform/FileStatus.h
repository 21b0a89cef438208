#pragma once
// Whether a path names an existing regular file (not a folder) on disk.
bool IsRegularFile(const char* path);
