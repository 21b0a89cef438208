#pragma once
// The user's documents folder and the making of folders beneath it.

#include <string>

namespace platform {

// The documents folder with '/' separators and no trailing slash; empty when
// the system names none.
std::string DocumentsFolder();

// Makes one folder whose parent exists; true when the folder exists afterwards
// (made now or before).
bool MakeFolder(const std::string& path);

}  // namespace platform
