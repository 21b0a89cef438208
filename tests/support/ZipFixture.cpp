/*
 * Builds zip archives as bytes: ZipBuilder collects entries and options, and Build lays out each
 * local header followed by its data, then the central directory, then in the zip64 layout the
 * zip64 end record and its locator, and last the end record. Build records where each part starts
 * in the ZipImage, so a test can change fields through Patch16 and Patch32 before WriteTo saves
 * the bytes. Every integer is written little-endian through StoreLE16 and StoreLE32.
 */
#include "support/ZipFixture.h"

#include <zlib.h>

#include <cstdio>

#include "util/ByteOrder.h"

namespace {

void Append16(std::vector<uint8_t>& out, uint16_t v)
{
    uint8_t b[2];
    StoreLE16(b, v);
    out.insert(out.end(), b, b + 2);
}

void Append32(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    StoreLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

void Append64(std::vector<uint8_t>& out, uint64_t v)
{
    // Low word first, so the 64-bit value stays little-endian.
    Append32(out, uint32_t(v));
    Append32(out, uint32_t(v >> 32));
}

void AppendText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

void ZipImage::Patch16(uint32_t at, uint16_t value)
{
    // No bounds check: at + 2 must lie inside bytes, and at + 4 for Patch32.
    StoreLE16(bytes.data() + at, value);
}

void ZipImage::Patch32(uint32_t at, uint32_t value)
{
    StoreLE32(bytes.data() + at, value);
}

bool ZipImage::WriteTo(const std::string& path) const
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked too, since buffered bytes are flushed there; the result is true only if
    // both the write and the close succeed.
    return std::fclose(f) == 0 && ok;
}

ZipBuilder& ZipBuilder::Stored(const std::string& name, const std::string& data)
{
    entries_.push_back({name, data, false});
    return *this;
}

ZipBuilder& ZipBuilder::Deflated(const std::string& name, const std::string& data)
{
    entries_.push_back({name, data, true});
    return *this;
}

ZipBuilder& ZipBuilder::Folder(const std::string& name)
{
    entries_.push_back({name, std::string(), false});
    return *this;
}

ZipBuilder& ZipBuilder::Comment(const std::string& comment)
{
    comment_ = comment;
    return *this;
}

ZipBuilder& ZipBuilder::Zip64()
{
    zip64_ = true;
    return *this;
}

ZipImage ZipBuilder::Build() const
{
    ZipImage image;
    std::vector<uint8_t>& out = image.bytes;
    std::vector<std::string> payloads;
    for (const Entry& e : entries_) {
        // The CRC covers the uncompressed data, while the compressed size counts the payload.
        const std::string payload = e.deflate ? DeflateRaw(e.data) : e.data;
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
        image.localOffsets.push_back(uint32_t(out.size()));
        // Local file header signature, followed by version needed, flags, method, time and date.
        Append32(out, 0x04034b50);
        Append16(out, 20);
        Append16(out, 0);
        // Method 8 is deflate, 0 is stored.
        Append16(out, e.deflate ? 8 : 0);
        Append16(out, 0);
        Append16(out, 0);
        Append32(out, crc);
        // In the zip64 layout, 0xFFFFFFFF sends the reader to the zip64 extra field for the real
        // sizes.
        Append32(out, zip64_ ? 0xFFFFFFFF : uint32_t(payload.size()));
        Append32(out, zip64_ ? 0xFFFFFFFF : uint32_t(e.data.size()));
        Append16(out, uint16_t(e.name.size()));
        // 4 covers the four filler bytes; zip64 adds a 4-byte field header and two 8-byte sizes, 4
        // + 4 + 16 = 24.
        Append16(out, zip64_ ? 24 : 4);  // an extra field the reader must skip
        AppendText(out, e.name);
        Append32(out, 0xCAFEBABE);
        if (zip64_) {
            Append16(out, 0x0001);
            Append16(out, 16);
            // Uncompressed size precedes compressed size, the order the zip64 field requires.
            Append64(out, e.data.size());
            Append64(out, payload.size());
        }
        AppendText(out, payload);
        payloads.push_back(payload);
    }
    // The central directory starts right after the last entry's data.
    image.centralOffset = uint32_t(out.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        image.centralOffsets.push_back(uint32_t(out.size()));
        Append32(out, 0x02014b50);
        Append16(out, 20);
        Append16(out, 20);
        Append16(out, 0);
        Append16(out, e.deflate ? 8 : 0);
        Append16(out, 0);
        Append16(out, 0);
        Append32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size()))));
        Append32(out, zip64_ ? 0xFFFFFFFF : uint32_t(payloads[i].size()));
        Append32(out, zip64_ ? 0xFFFFFFFF : uint32_t(e.data.size()));
        Append16(out, uint16_t(e.name.size()));
        // 28 is the 4-byte field header plus three 8-byte values: both sizes and the local header
        // offset.
        Append16(out, zip64_ ? 28 : 0);
        // The 3-byte comment "c:)" follows the name and the extra field.
        Append16(out, 3);  // a comment the reader must skip
        Append16(out, 0);
        Append16(out, 0);
        Append32(out, 0);
        // This slot holds the local header offset, or 0xFFFFFFFF with the real offset in the extra
        // field.
        Append32(out, zip64_ ? 0xFFFFFFFF : image.localOffsets[i]);
        AppendText(out, e.name);
        if (zip64_) {
            Append16(out, 0x0001);
            Append16(out, 24);
            Append64(out, e.data.size());
            Append64(out, payloads[i].size());
            Append64(out, image.localOffsets[i]);
        }
        AppendText(out, "c:)");
    }
    // Counts the central headers only, not the zip64 records after them.
    const uint32_t centralSize = uint32_t(out.size()) - image.centralOffset;
    if (zip64_) {
        image.zip64EndOffset = uint32_t(out.size());
        Append32(out, 0x06064b50);
        // 44 is the zip64 end record's size without its leading signature and size field: 56 - 12.
        Append64(out, 44);
        Append16(out, 45);
        Append16(out, 45);
        Append32(out, 0);
        Append32(out, 0);
        Append64(out, entries_.size());
        Append64(out, entries_.size());
        Append64(out, centralSize);
        Append64(out, image.centralOffset);
        // Locator: disk 0, offset of the zip64 end record, and 1 disk in all.
        Append32(out, 0x07064b50);  // the locator
        Append32(out, 0);
        Append64(out, image.zip64EndOffset);
        Append32(out, 1);
    }
    image.endOffset = uint32_t(out.size());
    Append32(out, 0x06054b50);
    Append16(out, 0);
    Append16(out, 0);
    // 0xFFFF entry counts and all-ones sizes send the reader to the zip64 end record.
    Append16(out, zip64_ ? 0xFFFF : uint16_t(entries_.size()));
    Append16(out, zip64_ ? 0xFFFF : uint16_t(entries_.size()));
    Append32(out, zip64_ ? 0xFFFFFFFF : centralSize);
    Append32(out, zip64_ ? 0xFFFFFFFF : image.centralOffset);
    // The archive comment comes last, preceded by its 16-bit length.
    Append16(out, uint16_t(comment_.size()));
    AppendText(out, comment_);
    return image;
}

std::string DeflateRaw(const std::string& data)
{
    z_stream z{};
    // Level 9; windowBits -15 yields raw deflate without zlib header or trailer.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound makes the buffer large enough for one Z_FINISH call; it is trimmed to total_out
    // afterwards.
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string NumberedLines(size_t minimumSize)
{
    std::string text;
    // Appends whole lines until the size is reached, so the result may overshoot by up to one
    // line; 0 gives an empty string.
    for (int n = 1; text.size() < minimumSize; ++n)
        text += "line " + std::to_string(n) + "\n";
    return text;
}

std::string PseudoRandomBytes(size_t size, uint32_t seed)
{
    std::string out(size, '\0');
    // Xorshift32 stays at 0 forever, so seed 0 is replaced by 1; each byte is the state's low 8
    // bits.
    uint32_t x = seed ? seed : 1;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x & 0xFF);
    }
    return out;
}
