#pragma once
// The base of every deck: a collection of drawable items that props draw by
// a deck index word (below), optionally remapped. It holds what every deck
// shares: a shader, a texture, a bounds deck and the cached bounds of all
// items. Decks keep no per-prop state, so one deck serves any number of props.
//
// Item numbers reaching DrawItem and ComputeItemBounds carry no flag bits.

#include <cstdint>

#include "core/RetainedRef.h"
#include "core/ScriptBinding.h"
#include "gfx/BindableState.h"
#include "gfx/DIVAShader.h"
#include "util/AxisAlignedBox.h"

class DIVADeckRemapper;

// The deck index word: a 1-based item number (0 = no item) and flags.
namespace DeckIndex {
inline constexpr uint32_t kItemMask = 0x0FFFFFFF;
inline constexpr uint32_t kFlipX = 0x20000000;
inline constexpr uint32_t kFlipY = 0x40000000;
inline constexpr uint32_t kFlips = kFlipX | kFlipY;
inline constexpr uint32_t kHidden = 0x80000000;

// An index word carried as a float attribute: truncated toward zero, the low
// 32 bits kept; NaN, infinities and values beyond 64 bits give 0.
uint32_t FromFloat(double value);
}  // namespace DeckIndex

class Deck : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "Deck";

    // What a deck draws with unless the prop says otherwise.
    struct GfxDefaults {
        DIVAShader* shader = nullptr;
        BindableState* texture = nullptr;
    };

    Deck();

    virtual AxisAlignedBox GetAllItemsBounds() = 0;
    virtual void DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float zScale) {}
    virtual AxisAlignedBox ComputeItemBounds(uint32_t item) = 0;
    // The item's box holds the point (x and y only).
    virtual bool Inside(uint32_t word, DIVADeckRemapper* remapper, float x, float y);
    // Fills only what the deck has: fields it cannot fill keep the caller's.
    virtual void GetGfxDefaults(GfxDefaults& out);

    // Draws the word's item at an offset and scale; hidden and empty words
    // draw nothing, flips negate the scales.
    void Draw(uint32_t word, DIVADeckRemapper* remapper, float x, float y, float z, float xScale, float yScale);
    // The item's box (from the bounds deck when set), mirrored by the flips.
    AxisAlignedBox GetItemBounds(uint32_t word, DIVADeckRemapper* remapper);
    // The bounds of all items widened to hold their mirror images, cached
    // until MarkBoundsDirty. The deck holds itself while it measures: a
    // measuring script may drop its last holder.
    AxisAlignedBox GetMaxBounds();
    AxisAlignedBox GetItemZeroBounds() { return ComputeItemBounds(0); }
    void MarkBoundsDirty() { maxBoundsDirty_ = true; }

    void SetBoundsDeck(Deck* deck) { boundsDeck_.Set(deck); }
    void SetShader(DIVAShader* shader) { shader_.Set(shader); }
    void SetTexture(BindableState* texture) { texture_.Set(texture); }
    Deck* BoundsDeck() const { return boundsDeck_.Get(); }
    DIVAShader* Shader() const { return shader_.Get(); }
    BindableState* Texture() const { return texture_.Get(); }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int setBoundsDeck(lua_State* L);
    static int setShader(lua_State* L);
    static int setTexture(lua_State* L);

    // Kind bits that props copy; no drawing path reads them.
    uint32_t contentMask = 0xFFFFFFFF;
    // The built-in program used when no shader is set.
    uint32_t defaultShaderId = 0;

private:
    RetainedRef<Deck> boundsDeck_{*this};
    RetainedRef<DIVAShader> shader_{*this};
    RetainedRef<BindableState> texture_{*this};
    AxisAlignedBox maxBounds_{};
    bool maxBoundsDirty_ = true;
};

// The result of a script's setTexture: the texture now held, or nothing.
int ReturnTexture(LuaStackView& view, BindableState* texture);
