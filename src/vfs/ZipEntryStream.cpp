/*
 * Serves one zip entry as a byte stream. Open finds the entry, checks its method, its local header
 * and its data bounds, then prepares one of two modes. Entries up to kWholeLimit are decoded at
 * once into a buffer, and the file is closed (whole_). Larger entries keep the file open and are
 * served through two block-sized windows chosen by block parity. For those, deflate data is
 * decoded again from the start whenever a read returns to an uncached block at or before the last
 * one inflated. Read and ReadLine share ReadUntil; Ungetc keeps a small stack that reads drain
 * first and Seek clears.
 */
#include "vfs/ZipEntryStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "util/ByteOrder.h"
#include "util/Log.h"
#include "vfs/ZipArchive.h"

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint64_t kLocalHeaderSize = 30;

}  // namespace

std::unique_ptr<ZipEntryStream> ZipEntryStream::Open(ZipArchive& archive, const std::string& localPath)
{
    ArchiveEntry* found = archive.FindEntry(localPath);
    // The owner check confirms the entry was filed by this zip archive, which makes the cast to
    // ZipArchiveEntry valid.
    if (!found || found->owner != &archive)
        return nullptr;
    const auto& entry = *static_cast<const ZipArchiveEntry*>(found);
    if (entry.method != ZipArchiveEntry::kStored && entry.method != ZipArchiveEntry::kDeflated) {
        LogText(nullptr, "ZipEntryStream::Open( %s ): compression method %u cannot be read\n", localPath.c_str(),
                unsigned(entry.method));
        return nullptr;
    }

    std::unique_ptr<ZipEntryStream> stream(new ZipEntryStream);
    stream->method_ = entry.method;
    stream->compressedSize_ = entry.compressedSize;
    stream->uncompressedSize_ = entry.uncompressedSize;
    // Each stream opens its own handle, so streams never share a file position. Returning nullptr
    // early destroys the stream, and the destructor closes the handle.
    stream->file_ = std::fopen(archive.ArchivePath().c_str(), "rb");
    FILE* file = stream->file_;
    if (!file || std::fseek(file, 0, SEEK_END) != 0)
        return nullptr;
    const long end = std::ftell(file);
    if (end < 0)
        return nullptr;
    const uint64_t fileSize = uint64_t(end);

    uint8_t header[kLocalHeaderSize];
    if (uint64_t(entry.localHeaderOffset) + kLocalHeaderSize > fileSize ||
        std::fseek(file, long(entry.localHeaderOffset), SEEK_SET) != 0 ||
        std::fread(header, 1, sizeof header, file) != sizeof header || LoadLE32(header) != kLocalSignature)
        return nullptr;
    // The local header's own name and extra lengths, at offsets 26 and 28, decide where the data
    // starts; e.g. an offset of 100 with lengths 8 and 4 gives 142.
    const uint64_t dataOffset =
        uint64_t(entry.localHeaderOffset) + kLocalHeaderSize + LoadLE16(header + 26) + LoadLE16(header + 28);
    // The data must lie inside the file, and stored data is its own size.
    if (dataOffset + entry.compressedSize > fileSize || dataOffset > UINT32_MAX)
        return nullptr;
    if (entry.method == 0 && entry.compressedSize != entry.uncompressedSize)
        return nullptr;
    stream->dataOffset_ = uint32_t(dataOffset);
    if (std::fseek(file, long(dataOffset), SEEK_SET) != 0)
        return nullptr;

    const bool ready = entry.uncompressedSize > kWholeLimit ? stream->InitStreaming() : stream->LoadWhole();
    return ready ? std::move(stream) : nullptr;
}

ZipEntryStream::~ZipEntryStream()
{
    if (file_)
        std::fclose(file_);
    if (inflaterLive_)
        inflateEnd(&inflater_);
}

bool ZipEntryStream::StartInflater()
{
    inflater_ = z_stream{};
    // windowBits -15 selects raw deflate with no zlib header, as zip stores it. The zeroed
    // z_stream gives default allocators and empty input.
    inflaterLive_ = inflateInit2(&inflater_, -15) == Z_OK;
    return inflaterLive_;
}

// A whole entry must deliver every byte its header promises; otherwise the
// stream would hand out bytes that were never read.
bool ZipEntryStream::LoadWhole()
{
    // At least one byte is allocated so that an empty entry still has a valid buffer.
    bufferSize_ = std::max<uint32_t>(uncompressedSize_, 1);
    buffer_ = std::make_unique<uint8_t[]>(bufferSize_);
    data_ = buffer_.get();
    dataSize_ = uncompressedSize_;
    bool complete;
    if (method_ == 0) {
        complete = std::fread(data_, 1, uncompressedSize_, file_) == uncompressedSize_;
    } else {
        if (!StartInflater())
            return false;
        uint8_t input[kInputSize];
        complete = InflateInto(data_, uncompressedSize_, input, kInputSize) == uncompressedSize_;
        inflateEnd(&inflater_);
        inflaterLive_ = false;
    }
    // The file is closed even when the data fell short; Open then discards the stream.
    std::fclose(file_);
    file_ = nullptr;
    whole_ = 1;
    compressed_ = 0;
    return complete;
}

bool ZipEntryStream::InitStreaming()
{
    compressed_ = method_ != 0;
    dataSize_ = 0;
    if (compressed_) {
        if (!StartInflater())
            return false;
        dataSize_ = std::min(compressedSize_, kInputSize);
    }
    // The buffer holds the compressed-input area first, then two windows of kBlockSize each. The
    // input area is at most kInputSize bytes, and stored entries have none.
    bufferSize_ = dataSize_ + 2 * kBlockSize;
    buffer_ = std::make_unique<uint8_t[]>(bufferSize_);
    data_ = buffer_.get();
    windows_[0].bytes = data_ + dataSize_;
    windows_[1].bytes = windows_[0].bytes + kBlockSize;
    return true;
}

void ZipEntryStream::ResetInflate()
{
    // The decoder only moves forward, so going back means rewinding to the data start and decoding
    // again from block 0.
    std::fseek(file_, long(dataOffset_), SEEK_SET);
    if (inflaterLive_)
        inflateEnd(&inflater_);
    StartInflater();
    compressedConsumed_ = 0;
    inflatedBlock_ = -1;
}

uint32_t ZipEntryStream::InflateInto(uint8_t* destination, uint32_t length, uint8_t* input, uint32_t inputSize)
{
    if (!inflaterLive_)
        return 0;
    uint32_t produced = 0;
    inflater_.next_out = destination;
    inflater_.avail_out = length;
    while (produced < length) {
        // Input is refilled only after the decoder has used all of it, and never beyond the
        // entry's compressedSize_ bytes.
        if (inflater_.avail_in == 0 && compressedConsumed_ < compressedSize_) {
            const uint32_t want = std::min(compressedSize_ - compressedConsumed_, inputSize);
            const size_t got = want ? std::fread(input, 1, want, file_) : 0;
            if (got == 0)
                break;
            compressedConsumed_ += uint32_t(got);
            inflater_.next_in = input;
            inflater_.avail_in = uInt(got);
        }
        const uInt before = inflater_.avail_out;
        const int result = inflate(&inflater_, Z_SYNC_FLUSH);
        produced += before - inflater_.avail_out;
        // Z_STREAM_END or any error ends the loop, so produced can fall short of length.
        if (result != Z_OK)
            break;
    }
    return produced;
}

// Makes the block under the cursor available in the window of its parity.
ZipEntryStream::Window& ZipEntryStream::FillWindow()
{
    // Block n lives in windows_[n % 2], so two neighbouring blocks stay cached while reads cross a
    // block boundary.
    const uint32_t block = cursor_ / kBlockSize;
    Window& window = windows_[block % 2];
    if (window.block == int32_t(block))
        return window;
    window.block = int32_t(block);
    window.base = block * kBlockSize;
    window.size = 0;
    // Nothing past the entry's end is ever delivered, whatever the file holds there.
    const uint32_t limit = uncompressedSize_ > window.base ? std::min(kBlockSize, uncompressedSize_ - window.base) : 0;
    if (!compressed_) {
        if (limit > 0 && std::fseek(file_, long(dataOffset_) + long(window.base), SEEK_SET) == 0)
            window.size = uint32_t(std::fread(window.bytes, 1, limit, file_));
        return window;
    }
    // The blocks between the last inflated one and the wanted one are decoded into this same
    // window, each overwriting the one before, until the wanted block remains.
    if (inflatedBlock_ >= int32_t(block))
        ResetInflate();
    while (inflatedBlock_ < int32_t(block)) {
        window.size = InflateInto(window.bytes, kBlockSize, data_, dataSize_);
        ++inflatedBlock_;
    }
    window.size = std::min(window.size, limit);
    return window;
}

uint32_t ZipEntryStream::Read(void* buffer, uint32_t count)
{
    return ReadUntil(static_cast<uint8_t*>(buffer), count, -1);
}

uint32_t ZipEntryStream::ReadLine(char* buffer, uint32_t count)
{
    return ReadUntil(reinterpret_cast<uint8_t*>(buffer), count, '\n');
}

// Copies up to `count` bytes to `out`, and stops after the first `delimiter`
// byte when one is given (0-255).
uint32_t ZipEntryStream::ReadUntil(uint8_t* out, uint32_t count, int delimiter)
{
    uint32_t delivered = 0;
    // Pushed-back bytes come off last-in first-out, and each one moves cursor_ forward again,
    // since Ungetc moved it back.
    while (delivered < count && pushbackCount_ > 0) {
        const uint8_t byte = pushback_[--pushbackCount_];
        out[delivered++] = byte;
        ++cursor_;
        if (byte == delimiter)
            return delivered;
    }
    // Copies from `source`; true when the delimiter ended the copy.
    auto copy = [&](const uint8_t* source, uint32_t available) {
        uint32_t n = std::min(count - delivered, available);
        bool found = false;
        if (delimiter >= 0) {
            if (const void* at = std::memchr(source, delimiter, n)) {
                // n is cut to end just after the delimiter, so the delimiter is delivered too.
                n = uint32_t(static_cast<const uint8_t*>(at) - source) + 1;
                found = true;
            }
        }
        if (n > 0)
            std::memcpy(out + delivered, source, n);
        cursor_ += n;
        delivered += n;
        return found;
    };
    if (whole_) {
        if (cursor_ < uncompressedSize_)
            copy(data_ + cursor_, uncompressedSize_ - cursor_);
        return delivered;
    }
    while (delivered < count && cursor_ < uncompressedSize_) {
        const Window& window = FillWindow();
        const uint32_t windowEnd = window.base + window.size;
        // A window that does not cover the cursor means the file ran short, and breaking here
        // keeps the loop from spinning.
        if (cursor_ < window.base || cursor_ >= windowEnd)
            break;
        if (copy(window.bytes + (cursor_ - window.base), windowEnd - cursor_))
            break;
    }
    return delivered;
}

int ZipEntryStream::Seek(int64_t offset, int whence)
{
    int64_t origin = 0;
    if (whence == SEEK_CUR)
        origin = cursor_;
    else if (whence == SEEK_END)
        origin = uncompressedSize_;
    int64_t target = 0;
    if (whence == SEEK_SET || whence == SEEK_CUR || whence == SEEK_END) {
        // __builtin_add_overflow, a GCC and Clang builtin, returns true when origin plus offset
        // would overflow int64_t.
        if (__builtin_add_overflow(origin, offset, &target))
            return -1;
    }
    // The position just past the entry's last byte is valid. Any pending pushback is discarded.
    if (target < 0 || target > int64_t(uncompressedSize_))
        return -1;
    cursor_ = uint32_t(target);
    pushbackCount_ = 0;
    return 0;
}

int ZipEntryStream::Ungetc(int byte)
{
    // The pushed byte need not match the byte before the cursor, since whatever is pushed is what
    // the next read returns. At most kMaxPushback bytes can wait.
    if (byte < 0 || cursor_ == 0 || pushbackCount_ >= kMaxPushback)
        return -1;
    --cursor_;
    pushback_[pushbackCount_++] = uint8_t(byte);
    return 0;
}
