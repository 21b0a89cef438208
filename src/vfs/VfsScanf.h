#pragma once
// fscanf for VfsFile handles, real files and archive entries alike.

#include <cstdarg>

#include "vfs/VfsFile.h"

int VfsScanf(VfsFile* file, const char* format, ...);
int VfsVScanf(VfsFile* file, const char* format, va_list args);
