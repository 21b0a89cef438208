#pragma once
// One process-wide numbering shared by attribute spaces and attribute value
// kinds: each takes the next number (the first is 1) on its first use. The
// numbers depend on the order of first use, so they are never stored.

#include <cstdint>

class AttrTypeIdCounter {
public:
    static uint32_t Next();

    // The number of `Tag` (a class that declares attributes, or a value kind).
    template <class Tag>
    static uint32_t IdOf()
    {
        static const uint32_t id = Next();
        return id;
    }
};
