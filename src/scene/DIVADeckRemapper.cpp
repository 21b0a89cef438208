/*
 * Rewrites deck index words through a table of replacement words. Remap turns the word's item into
 * a 0-based entry. For entries from base_ up to the table size, it answers the entry with the
 * word's flips XORed in and its hidden bit ORed on; every other word passes unchanged. Reserve
 * rebuilds the whole table, so entries set earlier by SetRemap or attribute writes are lost.
 */
#include "scene/DIVADeckRemapper.h"

#include <new>

#include "scene/Deck.h"

DIVADeckRemapper::DIVADeckRemapper()
{
    DeclareTypeRecord<DIVADeckRemapper, DIVANode>(this);
}

// Bit 28 of the word is dropped; an item of 0 wraps to 0xFFFFFFFF and so is
// never remapped.
uint32_t DIVADeckRemapper::Remap(uint32_t word) const
{
    const uint32_t i = (word & DeckIndex::kItemMask) - 1;
    if (!Remaps(i))
        return word;
    // Example: with entry 2 holding a word for item 7, a word for item 3 becomes item 7, carrying
    // each flip that is set in exactly one of the two words.
    return ((word & DeckIndex::kFlips) ^ table_[i]) | (word & DeckIndex::kHidden);
}

bool DIVADeckRemapper::Reserve(uint32_t count)
{
    try {
        table_.Init(count);
    } catch (const std::bad_alloc&) {
        table_.Clear();
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
        table_[i] = i + 1;
    return true;
}

void DIVADeckRemapper::SetRemap(uint32_t index, uint32_t word)
{
    // An index of 0 wraps to 0xFFFFFFFF, so one unsigned compare rejects both ends; entries below
    // base_ may be set here, but Remap skips them.
    if (index - 1 < table_.Count())
        table_[index - 1] = word;
}

// The id carries no attribute space: its low 30 bits are the 1-based entry,
// as links store it with access bits added.
bool DIVADeckRemapper::HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code)
{
    const uint32_t i = (id & ATTR_ID_MASK) - 1;
    if (!Remaps(i))
        return false;
    const float result = op.ApplyToFloat(float(table_[i]), code, ATTR_READ_WRITE);
    // A Get only reads the entry as a float; adds and sets store the result back as a deck word.
    if (code == ATTR_OP_ADD || code == ATTR_OP_SET)
        table_[i] = DeckIndex::FromFloat(result);
    return true;
}

// Script methods ------------------------------------------------------------------

int DIVADeckRemapper::reserve(lua_State* L)
{
    LuaStackView view(L);
    if (DIVADeckRemapper* self = ScriptSelf<DIVADeckRemapper>(view, "U"))
        self->Reserve(view.ReadUInt32(2, 0));
    return 0;
}

int DIVADeckRemapper::setBase(lua_State* L)
{
    LuaStackView view(L);
    if (DIVADeckRemapper* self = ScriptSelf<DIVADeckRemapper>(view, "U"))
        self->SetBase(view.ReadUInt32(2, 0));
    return 0;
}

int DIVADeckRemapper::setRemap(lua_State* L)
{
    LuaStackView view(L);
    if (DIVADeckRemapper* self = ScriptSelf<DIVADeckRemapper>(view, "UN")) {
        const uint32_t index = view.ReadUInt32(2, 1);
        // Without a word, the entry gets its own index and so becomes an identity entry again.
        self->SetRemap(index, view.ReadUInt32(3, index));
    }
    return 0;
}

void DIVADeckRemapper::RegisterScriptMethods(LuaStackView& view)
{
    DIVANode::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"reserve", &DIVADeckRemapper::reserve},
        {"setBase", &DIVADeckRemapper::setBase},
        {"setRemap", &DIVADeckRemapper::setRemap},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
