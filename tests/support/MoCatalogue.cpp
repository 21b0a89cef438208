/*
 * Lays out the 28-byte header, then the original and translation tables at 8 bytes per entry, then
 * the hash table, and appends each string with a terminating zero behind all of them. The string
 * tables are filled as the strings are appended.
 */
#include "support/MoCatalogue.h"

#include "data/DIVATextBundle.h"

std::string BuildMoCatalogue(const std::vector<MoEntry>& entries, uint32_t hashSize, bool bigEndian)
{
    const uint32_t count = uint32_t(entries.size());
    // Example: with two entries, the originals start at 28, the translations at 44 and the hash
    // table at 60.
    const uint32_t originals = 28, translations = originals + 8 * count, hash = translations + 8 * count;
    std::string bytes(hash + 4 * hashSize, '\0');
    auto put = [&](uint32_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char(value >> (bigEndian ? 24 - 8 * i : 8 * i));
    };
    put(0, 0x950412DE);
    put(8, count);
    put(12, originals);
    put(16, translations);
    put(20, hashSize);
    put(24, hash);
    for (uint32_t i = 0; i < count; ++i) {
        for (auto [table, text] : {std::pair{originals, &entries[i].original},
                                   std::pair{translations, &entries[i].translation}}) {
            put(table + 8 * i, uint32_t(text->size()));
            // The offset is the size before the append, and the length excludes the zero added
            // after the string.
            put(table + 8 * i + 4, uint32_t(bytes.size()));
            bytes += *text;
            bytes += '\0';
        }
    }
    std::vector<bool> used(hashSize);
    for (uint32_t i = 0; hashSize >= 3 && i < count && i < hashSize; ++i) {
        uint32_t h = DIVATextBundle::HashKey(entries[i].original.c_str());
        // The step lies in 1..hashSize-2, so it is never 0, and the hashSize >= 3 guard keeps
        // hashSize-2 positive. Slots store i + 1, so 0 marks an empty slot.
        uint32_t slot = h % hashSize, step = 1 + h % (hashSize - 2);
        while (used[slot])
            slot = (slot + step) % hashSize;
        used[slot] = true;
        put(hash + 4 * slot, i + 1);
    }
    return bytes;
}
