#pragma once
// Builds translation catalogues in the MO layout for the tests and as fuzzing
// seeds: header, the two string tables, the hash table, then the strings.

#include <cstdint>
#include <string>
#include <vector>

struct MoEntry {
    std::string original;  // may hold a zero byte and a plural form
    std::string translation;
};

// Entries go into the hash table in order, probing as the format does; with
// a hash table smaller than three it stays zeroed.
std::string BuildMoCatalogue(const std::vector<MoEntry>& entries, uint32_t hashSize, bool bigEndian);
