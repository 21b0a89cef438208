/*
 * Keeps entries and names in the order added and lays the package out only when asked. Offsets
 * places each entry in its slab: slab 0 starts after the main file's tables, other slabs at 0, and
 * each start is padded to 4. Build writes the tables with those offsets, then zero-fills each slab
 * file up to the entry's offset and appends its bytes. OffsetOf reruns the same layout, so it
 * matches Build for the entries added so far. SlabFileName gives the names that WriteFiles and
 * RemoveFiles use.
 */
#include "support/PackageWriter.h"

#include <cstdio>

namespace {

void AppendU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

void PadTo4(std::string& out)
{
    while (out.size() % 4 != 0)
        out.push_back('\0');
}

size_t Padded(size_t n)
{
    return (n + 3) / 4 * 4;
}

}  // namespace

uint32_t PackageWriter::Tag(const char (&text)[5])
{
    // The first character goes into the low byte, so the word written little-endian spells the
    // tag.
    return uint32_t(uint8_t(text[0])) | (uint32_t(uint8_t(text[1])) << 8) | (uint32_t(uint8_t(text[2])) << 16) |
           (uint32_t(uint8_t(text[3])) << 24);
}

std::string PackageWriter::Resource(const char (&tag)[5], const std::string& body)
{
    const bool blob = Tag(tag) == Tag("BLOB");
    std::string out = "QORV";
    AppendU32(out, Tag(tag));
    // The 12 counts the magic, tag and length words. Example: a 4-byte body gives 16, or 4 for
    // "BLOB".
    AppendU32(out, uint32_t(blob ? body.size() : body.size() + 12));
    return out + body;
}

uint32_t PackageWriter::AddEntry(const std::string& bytes, uint32_t tableTag, uint32_t slab)
{
    entries_.push_back(Entry{bytes, tableTag, slab});
    // The index is the entry's position in entries_, the value AddName takes.
    return uint32_t(entries_.size() - 1);
}

uint32_t PackageWriter::AddBlob(const std::string& payload, uint32_t slab)
{
    return AddEntry(Blob(payload), Tag("BLOB"), slab);
}

uint32_t PackageWriter::AddResource(const char (&tag)[5], const std::string& body, uint32_t slab)
{
    return AddEntry(Resource(tag, body), Tag(tag), slab);
}

void PackageWriter::AddName(const std::string& name, uint32_t index)
{
    names_.push_back(Name{name, index});
}

size_t PackageWriter::TablesSize() const
{
    // The name table starts with its count word, and each name adds a length word, its padded
    // bytes and an index word. Example: one entry and the name "ab" give 36 + 4 + 12 = 52.
    size_t size = NameTableAt() + 4;
    for (const Name& name : names_)
        size += 4 + Padded(name.name.size()) + 4;
    return size;
}

std::vector<uint32_t> PackageWriter::Offsets() const
{
    std::vector<size_t> ends;
    std::vector<uint32_t> offsets;
    for (const Entry& entry : entries_) {
        if (ends.size() <= entry.slab)
            ends.resize(entry.slab + 1, 0);
        // Slab 0's data comes after the tables, while other slabs start at 0.
        if (entry.slab == 0 && ends[0] == 0)
            ends[0] = TablesSize();
        offsets.push_back(uint32_t(ends[entry.slab]));
        // The next entry starts at the padded end: 5 bytes placed at 52 put the next entry at 60.
        ends[entry.slab] = Padded(ends[entry.slab] + entry.bytes.size());
    }
    return offsets;
}

uint32_t PackageWriter::OffsetOf(uint32_t index) const
{
    return Offsets()[index];
}

std::vector<std::string> PackageWriter::Build() const
{
    uint32_t slabCount = 1;
    for (const Entry& entry : entries_)
        slabCount = entry.slab + 1 > slabCount ? entry.slab + 1 : slabCount;
    const std::vector<uint32_t> offsets = Offsets();

    std::vector<std::string> files(slabCount);
    std::string& main = files[0];
    // The first 12 bytes stay zero.
    main.assign(12, '\0');
    AppendU32(main, slabCount);
    AppendU32(main, uint32_t(entries_.size()));
    for (size_t i = 0; i < entries_.size(); ++i) {
        AppendU32(main, entries_[i].slab);
        AppendU32(main, uint32_t(entries_[i].bytes.size()));
        AppendU32(main, offsets[i]);
        AppendU32(main, entries_[i].tag);
    }
    AppendU32(main, uint32_t(names_.size()));
    for (const Name& name : names_) {
        AppendU32(main, uint32_t(name.name.size()));
        main += name.name;
        PadTo4(main);
        AppendU32(main, name.index);
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        std::string& file = files[entries_[i].slab];
        // Entries come in the same order as in Offsets, each padded to 4, so the resize only adds
        // zeros up to the offset computed there.
        file.resize(offsets[i], '\0');
        file += entries_[i].bytes;
        PadTo4(file);
    }
    return files;
}

std::string PackageWriter::SlabFileName(const std::string& path, uint32_t slab)
{
    if (slab == 0)
        return path;
    char suffix[16];
    // Examples: slab 1 gives ".001", 26 gives ".01a", and 4096 gives ".1000".
    std::snprintf(suffix, sizeof suffix, ".%03x", slab);
    return path + suffix;
}

bool PackageWriter::WriteFiles(const std::string& path, const std::vector<std::string>& files)
{
    for (size_t k = 0; k < files.size(); ++k) {
        FILE* file = std::fopen(SlabFileName(path, uint32_t(k)).c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = std::fwrite(files[k].data(), 1, files[k].size(), file) == files[k].size();
        // The file is closed even after a short write, and either failure returns false. Files
        // already written stay on disk.
        if (std::fclose(file) != 0 || !written)
            return false;
    }
    return true;
}

void PackageWriter::RemoveFiles(const std::string& path, uint32_t slabCount)
{
    // Results are ignored, so missing slab files are not an error.
    for (uint32_t k = 0; k < slabCount; ++k)
        std::remove(SlabFileName(path, k).c_str());
}

void PackageWriter::PatchU32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}
