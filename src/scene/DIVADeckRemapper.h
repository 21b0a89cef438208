#pragma once
// A table that replaces the item of a deck index word before a deck draws or
// measures it: entry i stands for item i + 1, entries from `base` on apply.
// The word's flips toggle the entry's and its hidden bit is added. Entries
// are also attributes, addressed by the plain number i + 1.

#include <cstdint>

#include "sim/DIVANode.h"
#include "util/DynArray.h"

class DIVADeckRemapper : public DIVANode {
    DIVA_FACTORY_CLASS(DIVADeckRemapper)

    DIVADeckRemapper();

    uint32_t Remap(uint32_t word) const;
    // count identity entries (entry i = i + 1); false, with an empty table,
    // when they cannot be allocated.
    bool Reserve(uint32_t count);
    void SetBase(uint32_t base) { base_ = base; }
    // `index` is 1-based; out of the table it does nothing.
    void SetRemap(uint32_t index, uint32_t word);

    uint32_t Base() const { return base_; }
    uint32_t Count() const { return table_.Count(); }
    uint32_t Entry(uint32_t i) const { return table_[i]; }

    bool HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code) override;

    void RegisterScriptMethods(LuaStackView& view) override;

    static int reserve(lua_State* L);
    static int setBase(lua_State* L);
    static int setRemap(lua_State* L);

private:
    bool Remaps(uint32_t i) const { return i >= base_ && i < table_.Count(); }

    uint32_t base_ = 0;
    DynArray<uint32_t> table_;
};
