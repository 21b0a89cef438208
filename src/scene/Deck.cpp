/*
 * Implements what every deck shares. It decodes index words (remapping, the empty and hidden
 * cases, flips and the item mask) before drawing or measuring. It also chooses the fallback shader
 * and texture, caches mirrored maximum bounds, and provides three script setters. Subclasses
 * supply per-item drawing and bounds, and Draw and GetItemBounds strip the flag bits before
 * calling them.
 */
#include "scene/Deck.h"

#include <algorithm>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAShaderMgr.h"
#include "gfx/GpuTexture.h"
#include "scene/DIVABoundsDeck.h"
#include "scene/DIVADeckRemapper.h"
#include "util/ByteOrder.h"
#include "util/Log.h"

// The cast keeps the low 32 bits. Example: 536870915.0 (0x20000003) decodes to item 3 with kFlipX
// set.
uint32_t DeckIndex::FromFloat(double value) { return uint32_t(TruncateToU64Bits(value)); }

Deck::Deck()
{
    DeclareTypeRecord<Deck, DIVALuaObject>(this);
}

// Goes through GetItemBounds, so remapping, the bounds deck and flips all apply. Points on an edge
// count as inside.
bool Deck::Inside(uint32_t word, DIVADeckRemapper* remapper, float x, float y)
{
    const AxisAlignedBox box = GetItemBounds(word, remapper);
    return box.min.x <= x && x <= box.max.x && box.min.y <= y && y <= box.max.y;
}

void Deck::GetGfxDefaults(GfxDefaults& out)
{
    // The shader manager is looked up only when no shader is set. If it has no program under
    // defaultShaderId, out.shader keeps the caller's value.
    DIVAShaderMgr* manager = shader_ ? nullptr : RegistryGetOrCreate<DIVAShaderMgr>();
    if (shader_)
        out.shader = shader_.Get();
    else if (DIVAShader* builtin = manager ? manager->GetShader(defaultShaderId) : nullptr)
        out.shader = builtin;
    if (texture_)
        out.texture = texture_.Get();
}

void Deck::Draw(uint32_t word, DIVADeckRemapper* remapper, float x, float y, float z, float xScale, float yScale)
{
    // Remapping comes before decoding, so the flags and hidden bit that count are those of the
    // remapped word.
    if (remapper)
        word = remapper->Remap(word);
    // Word 0 is no item, and the hidden bit suppresses drawing whatever the item.
    if (word == 0 || (word & DeckIndex::kHidden))
        return;
    if (word & DeckIndex::kFlipX)
        xScale = -xScale;
    if (word & DeckIndex::kFlipY)
        yScale = -yScale;
    // The mask drops bit 0x10000000 along with the flags. The z scale is always 1.
    DrawItem(word & DeckIndex::kItemMask, x, y, z, xScale, yScale, 1.0f);
}

AxisAlignedBox Deck::GetItemBounds(uint32_t word, DIVADeckRemapper* remapper)
{
    if (remapper)
        word = remapper->Remap(word);
    // When a bounds deck is set, it measures the items in place of this deck.
    Deck& measured = boundsDeck_ ? *boundsDeck_.Get() : *this;
    AxisAlignedBox box = measured.ComputeItemBounds(word & DeckIndex::kItemMask);
    if (!(word & DeckIndex::kFlips))
        return box;
    // Example: an x range of 2..5 under kFlipX becomes -2..-5, and the loop swaps it to -5..-2.
    // The z range is never mirrored, so its swap never fires.
    const float sx = (word & DeckIndex::kFlipX) ? -1.0f : 1.0f;
    const float sy = (word & DeckIndex::kFlipY) ? -1.0f : 1.0f;
    box.min.x *= sx;
    box.max.x *= sx;
    box.min.y *= sy;
    box.max.y *= sy;
    for (auto axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
        if (box.min.*axis > box.max.*axis)
            std::swap(box.min.*axis, box.max.*axis);
    }
    return box;
}

AxisAlignedBox Deck::GetMaxBounds()
{
    if (!maxBoundsDirty_)
        return maxBounds_;
    const StrongRef<Deck> hold(this);
    const AxisAlignedBox all = GetAllItemsBounds();
    for (auto axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
        // Each axis is widened to hold its mirror image. Example: items spanning x 1..4 give
        // -4..4, which any flip leaves inside.
        maxBounds_.min.*axis = std::min(all.min.*axis, -(all.max.*axis));
        maxBounds_.max.*axis = std::max(all.max.*axis, -(all.min.*axis));
    }
    maxBoundsDirty_ = false;
    return maxBounds_;
}

// Without a texture, the script call returns no value.
int ReturnTexture(LuaStackView& view, BindableState* texture)
{
    if (!texture)
        return 0;
    view.PushObject(texture);
    return 1;
}

// Script methods ------------------------------------------------------------------

int Deck::setBoundsDeck(lua_State* L)
{
    LuaStackView view(L);
    Deck* self = ScriptSelf<Deck>(view, "U");
    if (!self)
        return 0;
    self->SetBoundsDeck(view.GetObject<DIVABoundsDeck>(2, false));
    return 0;
}

int Deck::setShader(lua_State* L)
{
    LuaStackView view(L);
    if (Deck* self = ScriptSelf<Deck>(view, "UU"))
        self->SetShader(view.GetObject<DIVAShader>(2));
    return 0;
}

int Deck::setTexture(lua_State* L)
{
    LuaStackView view(L);
    Deck* self = ScriptSelf<Deck>(view, "U");
    if (!self)
        return 0;
    self->SetTexture(TextureFromLuaArg(view, 2));
    // Reports the texture the deck holds after setting, read back from the deck rather than taken
    // from the argument.
    return ReturnTexture(view, self->Texture());
}

void Deck::RegisterScriptMethods(LuaStackView& view)
{
    // The base class's methods go in first, then these three on the same table.
    DIVALuaObject::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"setBoundsDeck", &Deck::setBoundsDeck},
        {"setShader", &Deck::setShader},
        {"setTexture", &Deck::setTexture},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
