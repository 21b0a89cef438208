#pragma once
// Whole-file reads and writes for the parsers, text bundles and the
// serialiser. Relative paths are taken from the current directory, which is
// the file system's working directory while that is a real folder.

#include <string>

// Reads every byte of the file; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::string& bytes);
// Creates or empties the file (and its missing folders) and writes the bytes.
bool WriteWholeFile(const char* path, const std::string& bytes);
// True when the path names an existing file that is not a folder.
bool IsExistingFile(const char* path);
