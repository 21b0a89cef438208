#pragma once
// Reads every file an archive files (zip archives, package mount
// directories): whole, then from places reached by seeking, by line and with
// a byte pushed back. The reads must agree with each other.

class MountableArchive;

void ReadEveryArchiveFile(MountableArchive& archive);
