/*
 * Adapts a VfsFile to the StreamBase interface. Open maps a numeric mode through kModes to a stdio
 * mode string, may create parent folders, and records a length and a capability mask. Reads,
 * writes and seeks pass straight to VfsRead, VfsWrite and VfsSeek. length_ starts from the stat
 * size or the archive entry's end, and WriteBytes raises it. Close clears all three members, and
 * both Open and the destructor call it first.
 */
#include "vfs/VfsFileStream.h"

#include <iterator>

#include "vfs/MountableArchive.h"
#include "vfs/VirtualFileSystem.h"

namespace {

struct OpenMode {
    const char* modeString;
    uint32_t capabilities;
};

// Indexed by the mode constants; Open rejects any index at or past the end. The capability mask is
// reported unchanged by QueryCapabilities.
constexpr OpenMode kModes[] = {
    {"a+", STREAM_CAN_READ | STREAM_CAN_WRITE | STREAM_CAN_SEEK},
    {"rb", STREAM_CAN_READ | STREAM_CAN_SEEK},
    {"rb+", STREAM_CAN_READ | STREAM_CAN_WRITE | STREAM_CAN_SEEK},
    {"rb+", STREAM_CAN_READ | STREAM_CAN_WRITE | STREAM_CAN_SEEK},
    {"wb+", STREAM_CAN_READ | STREAM_CAN_WRITE | STREAM_CAN_SEEK},
    {"rb+", STREAM_CAN_WRITE | STREAM_CAN_SEEK},
};

}  // namespace

VfsFileStream::~VfsFileStream()
{
    Close();
}

void VfsFileStream::Close()
{
    if (file_)
        VfsClose(file_);
    file_ = nullptr;
    length_ = 0;
    capabilities_ = 0;
}

// The stat is taken before opening, since a "wb+" open would empty the file. For example,
// READ_WRITE_AFFIRM on a missing path becomes "wb+", makes its folders, and starts with length 0.
bool VfsFileStream::Open(const char* path, uint32_t mode)
{
    Close();
    if (!path || !*path || mode >= std::size(kModes))
        return false;
    VfsStatRecord record;
    const bool exists = VfsStat(path, record) == 0 && record.exists;

    const char* modeString = kModes[mode].modeString;
    const bool creates = mode == READ_WRITE_NEW || (mode == READ_WRITE_AFFIRM && !exists);
    if (mode == READ_WRITE_AFFIRM && !exists)
        modeString = "wb+";
    if (creates && VirtualFileSystem::Instance().CreateDirectories(DirectoryPartOf(path).c_str()) != 0)
        return false;

    file_ = VfsOpen(path, modeString);
    if (!file_)
        return false;
    capabilities_ = kModes[mode].capabilities;
    // A 'w' mode truncates the file, so the stat size no longer applies.
    const bool emptied = modeString[0] == 'w';
    length_ = exists && !emptied ? record.size : 0;
    // Archive entries have no stat record; their stream knows the size.
    if (file_->isArchive && file_->stream->Seek(0, SEEK_END) == 0) {
        length_ = file_->stream->Tell();
        file_->stream->Seek(0, SEEK_SET);
    }
    return true;
}

int VfsFileStream::Flush()
{
    return file_ && !file_->isArchive ? VfsFlush(file_) : 0;
}

uint32_t VfsFileStream::QueryCapabilities() const
{
    return file_ ? capabilities_ : 0;
}

uint32_t VfsFileStream::GetCursor() const
{
    return file_ ? uint32_t(VfsTell(file_)) : kStreamNoCursor;
}

uint32_t VfsFileStream::ReadBytes(void* dest, uint32_t n)
{
    return file_ ? uint32_t(VfsRead(dest, 1, n, file_)) : 0;
}

int VfsFileStream::SetCursor(uint32_t position)
{
    return file_ ? VfsSeek(file_, long(position), SEEK_SET) : -1;
}

// The length only grows. With length 10 and the cursor at 8, writing 5 bytes moves the cursor to
// 13, so length becomes 13.
uint32_t VfsFileStream::WriteBytes(const void* src, uint32_t n)
{
    if (!file_)
        return 0;
    const uint32_t written = uint32_t(VfsWrite(src, 1, n, file_));
    const uint32_t cursor = GetCursor();
    if (cursor != kStreamNoCursor && cursor > length_)
        length_ = cursor;
    return written;
}
