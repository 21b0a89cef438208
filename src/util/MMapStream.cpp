/*
 * Maps a file read-only and serves reads from views laid over chosen byte ranges. Open creates the
 * file and mapping handles along with a heap share count and view list. Copies raise that count
 * through ShareFrom, and Close lowers it; the last Close unmaps every view and closes both
 * handles. ReadBytes copies from, and MapPointer points into, the first view that covers the
 * request whole; otherwise ReadBytes reads the file at the cursor.
 */
#include "util/MMapStream.h"

#include <cstring>

#include "util/Log.h"

MMapStream::MMapStream(const MMapStream& other) : StreamBase(other)
{
    ShareFrom(other);
}

MMapStream& MMapStream::operator=(const MMapStream& other)
{
    if (this != &other) {
        // Closing first gives up the share this stream held before, so the old mapping is released
        // if this was its last copy.
        Close();
        ShareFrom(other);
    }
    return *this;
}

MMapStream::~MMapStream()
{
    Close();
}

// The view list and count are shared through their pointers, not copied. From here on the cursor
// is the only state this copy keeps for itself.
void MMapStream::ShareFrom(const MMapStream& other)
{
    views_ = other.views_;
    shareCount_ = other.shareCount_;
    cursor_ = other.cursor_;
    length_ = other.length_;
    path_ = other.path_;
    file_ = other.file_;
    mapping_ = other.mapping_;
    if (shareCount_ != nullptr)
        ++*shareCount_;
}

uint32_t MMapStream::QueryCapabilities() const
{
    return STREAM_CAN_READ | STREAM_CAN_SEEK;
}

uint32_t MMapStream::GetCursor() const
{
    return cursor_;
}

uint32_t MMapStream::GetLength() const
{
    return length_;
}

int MMapStream::SetCursor(uint32_t position)
{
    cursor_ = position;
    return 0;
}

bool MMapStream::Open(const char* path)
{
    // Any earlier share is given up before the new file is tried, so a failed Open leaves the
    // stream closed.
    Close();
    path_ = path ? path : "";
    uint32_t error = 0;
    const platform::MapHandle file = platform::OpenFileForMapping(path_.c_str(), error);
    if (file == platform::kInvalidMapHandle) {
        LogText(nullptr, "CreateFile(%s): INVALID_HANDLE_VALUE (GetLastError() == %u)\n", path_.c_str(), error);
        return false;
    }
    const platform::MapHandle mapping = platform::CreateFileMapping(file, error);
    if (mapping == platform::kInvalidMapHandle) {
        LogText(nullptr, "CreateFileMapping(%s): NULL handle (GetLastError() == %u)\n", path_.c_str(), error);
        // Nothing has been stored in the members yet, so the file handle must be closed here or it
        // would stay open.
        platform::CloseMapHandle(file);
        return false;
    }
    uint64_t size = 0;
    platform::GetMappedFileSize(file, size);
    file_ = file;
    mapping_ = mapping;
    length_ = uint32_t(size);  // files of 4 GB and more: the low 32 bits
    cursor_ = 0;
    shareCount_ = new uint32_t(1);
    views_ = new std::vector<MMapView>();
    LogText(nullptr, "MMapStream::Open( %s ): success\n", path_.c_str());
    return true;
}

uint32_t MMapStream::LargestFreeBlock()
{
    const uint64_t granularity = platform::AllocationGranularity();
    uint64_t largest = platform::LargestFreeAddressRange();
    // A 64-bit address space has far more than 32 bits can say: clamp rather
    // than let the size wrap to something small.
    if (largest > 0xFFFFFFFFu)
        largest = 0xFFFFFFFFu;
    // Rounds down to whole granules: 0xFFFFFFFF with 64 KB granules becomes 0xFFFF0000. A
    // granularity of 0 skips the modulo.
    if (granularity != 0)
        largest -= largest % granularity;
    return uint32_t(largest);
}

void MMapStream::SetupViews(const std::vector<MMapRange>& ranges)
{
    if (views_ == nullptr)
        return;
    size_t next = 0;
    while (next < ranges.size()) {
        const uint32_t g = LargestFreeBlock();
        const uint64_t start = ranges[next].offset;
        uint64_t end = start + ranges[next].size;
        ++next;
        // Later ranges join the view while their end stays within g bytes of its start. For
        // example, with g = 0x10000 and ranges at 0 (0x100 long), 0x8000 (0x100) and 0xF000
        // (0x2000), the third ends at 0x11000. So the first view covers [0, 0x8100) and a second
        // view starts at 0xF000.
        while (next < ranges.size()) {
            const uint64_t rangeEnd = uint64_t(ranges[next].offset) + ranges[next].size;
            if (rangeEnd < start || rangeEnd - start > g)
                break;
            if (rangeEnd > end)
                end = rangeEnd;
            ++next;
        }
        // The first range of a view is taken whatever its size; a view still
        // never spans more than 32 bits can count.
        if (end - start > 0xFFFFFFFFu)
            end = start + 0xFFFFFFFFu;
        const uint32_t size = uint32_t(end - start);
        uint32_t error = 0;
        MMapView view;
        view.base = platform::MapFileView(mapping_, start, size, error);
        if (view.base != nullptr) {
            view.offset = uint32_t(start);
            view.size = size;
            LogText(nullptr, "MMapStream::SetupViews( %s, 0x%08x, 0x%08x ): success (largest block was 0x%08x)",
                    path_.c_str(), uint32_t(start), size, g);
        } else {
            LogText(nullptr, "MMapView::Initialize( hFileMap, %u, %u ): failed due to error: %u\n", uint32_t(start),
                    size, error);
            LogText(nullptr, "MMapStream::SetupViews( %s, 0x%08x, 0x%08x ): FAILED (largest block was 0x%08x)",
                    path_.c_str(), uint32_t(start), size, g);
        }
        // A failed view is stored too, with no base; FindView skips it, so reads in its span go to
        // the file.
        views_->push_back(view);
    }
}

const MMapView* MMapStream::FindView(uint32_t n) const
{
    for (const MMapView& view : *views_) {
        // A failed view holds nothing, wherever the cursor is.
        if (view.base == nullptr)
            continue;
        // The sums are done in 64 bits, so a view or request ending at the top of the 32-bit range
        // does not wrap into a false match.
        if (view.offset <= cursor_ && uint64_t(view.offset) + view.size >= uint64_t(cursor_) + n)
            return &view;
    }
    return nullptr;
}

uint32_t MMapStream::ReadBytes(void* dest, uint32_t n)
{
    if (views_ == nullptr)
        return 0;
    if (const MMapView* view = FindView(n)) {
        std::memcpy(dest, view->base + (cursor_ - view->offset), n);
        const uint32_t before = cursor_;
        // The cursor stops at the length even when the view reaches beyond it, and the return
        // value is the distance the cursor moved.
        cursor_ = uint64_t(cursor_) + n < length_ ? cursor_ + n : length_;
        return cursor_ - before;
    }
    // The cursor stays within 32 bits however large the file.
    if (n > 0xFFFFFFFFu - cursor_)
        n = 0xFFFFFFFFu - cursor_;
    const uint32_t got = platform::ReadFileAt(file_, cursor_, dest, n);
    cursor_ += got;
    return got;
}

const uint8_t* MMapStream::MapPointer(uint32_t n)
{
    if (views_ == nullptr)
        return nullptr;
    const MMapView* view = FindView(n);
    if (view == nullptr)
        return nullptr;
    // The pointer stays valid while the views are mapped, that is, until the last share of this
    // stream closes.
    const uint8_t* p = view->base + (cursor_ - view->offset);
    cursor_ = uint64_t(cursor_) + n < length_ ? cursor_ + n : length_;
    return p;
}

void MMapStream::Close()
{
    if (shareCount_ == nullptr)
        return;
    // The shared state is moved into locals and the members are reset first, so this stream reads
    // as closed whether or not other shares remain.
    std::vector<MMapView>* views = views_;
    uint32_t* shareCount = shareCount_;
    const platform::MapHandle file = file_;
    const platform::MapHandle mapping = mapping_;
    views_ = nullptr;
    shareCount_ = nullptr;
    cursor_ = 0;
    length_ = 0;
    file_ = platform::kInvalidMapHandle;
    mapping_ = platform::kInvalidMapHandle;
    if (--*shareCount != 0)
        return;
    for (const MMapView& view : *views)
        platform::UnmapFileView(view.base, view.size);
    delete views;
    delete shareCount;
    platform::CloseMapHandle(mapping);
    platform::CloseMapHandle(file);
    LogText(nullptr, "MMapStream::Close( %s ): success\n", path_.c_str());
}
