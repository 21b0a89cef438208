#pragma once
// A deck of brushes: rectangles of cells of a grid. Drawing a brush draws the
// tile of each of its cells through another deck (and a remapper), so one
// prop shows a whole block of a tile map. A brush larger than the grid
// repeats its tiles; positions follow the unwrapped cells.
//
// The grid, the deck and the remapper are held by the grid deck, and held
// again while a brush draws: a cell's draw may drop them.

#include <cstdint>

#include "core/RetainedRef.h"
#include "scene/DIVADeckRemapper.h"
#include "scene/DIVAGrid.h"
#include "scene/Deck.h"
#include "util/DynArray.h"

// Cells are 0-based and inclusive; a maximum below its minimum covers none.
struct GridBrush {
    int32_t xMin, yMin, xMax, yMax;
    float xOffset, yOffset;
};

class DIVAGridDeck2D : public Deck {
    DIVA_FACTORY_CLASS(DIVAGridDeck2D)

    DIVAGridDeck2D();

    AxisAlignedBox GetAllItemsBounds() override;
    void DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float zScale) override;
    AxisAlignedBox ComputeItemBounds(uint32_t item) override;
    // The inner deck's defaults, then this deck's own shader and texture
    // when set; no fallback to a built-in program of its own.
    void GetGfxDefaults(GfxDefaults& out) override;

    // Zeroed brushes (cell (0, 0), no offset). Counts whose bytes do not fit
    // 32 bits, or that cannot be had, leave none and answer false.
    bool ReserveBrushes(uint32_t count);
    // 0-based brush; `x`, `y` the first cell, then the size in cells.
    void SetBrush(uint32_t brush, int32_t x, int32_t y, int32_t width, int32_t height, float xOffset, float yOffset);
    uint32_t BrushCount() const { return brushes_.Count(); }
    const GridBrush& Brush(uint32_t brush) const { return brushes_[brush]; }
    void SetDeck(Deck* deck);
    void SetGrid(DIVAGrid* grid);
    void SetRemapper(DIVADeckRemapper* remapper) { remapper_.Set(remapper); }
    Deck* InnerDeck() const { return deck_.Get(); }
    DIVAGrid* Grid() const { return grid_.Get(); }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int reserveBrushes(lua_State* L);
    static int setBrush(lua_State* L);
    static int setDeck(lua_State* L);
    static int setGrid(lua_State* L);
    static int setRemapper(lua_State* L);

private:
    const GridBrush& WrappedBrush(uint32_t item) const { return brushes_[(item - 1) % brushes_.Count()]; }

    DynArray<GridBrush> brushes_;
    RetainedRef<DIVAGrid> grid_{*this};
    RetainedRef<Deck> deck_{*this};
    RetainedRef<DIVADeckRemapper> remapper_{*this};
};
