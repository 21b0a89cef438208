#pragma once
// A table of 3-D boxes and a table that maps items to boxes. It draws
// nothing: another deck names it as its bounds deck so that its items measure
// as these boxes. Items wrap round the index table, box numbers round the
// boxes; with either table empty every item is the zero box.

#include <cstdint>

#include "scene/Deck.h"
#include "util/DynArray.h"

class DIVABoundsDeck : public Deck {
    DIVA_FACTORY_CLASS(DIVABoundsDeck)

    // What reserveBounds writes into every box, as given: its y range is
    // inverted and its x and z ranges are single values.
    static constexpr AxisAlignedBox kReservedBox{{-0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}};

    DIVABoundsDeck();

    AxisAlignedBox GetAllItemsBounds() override;
    AxisAlignedBox ComputeItemBounds(uint32_t item) override;

    // Counts whose bytes do not fit 32 bits, or that cannot be had, leave
    // the table empty and answer false.
    bool ReserveBounds(uint32_t count);
    // Entry i maps to box i.
    bool ReserveIndices(uint32_t count);
    // 0-based; each axis stored in order. Nothing outside the table.
    void SetBounds(uint32_t box, const AxisAlignedBox& bounds);
    // 0-based entry and box; the box number is not checked here.
    void SetIndex(uint32_t entry, uint32_t box);
    uint32_t BoxCount() const { return boxes_.Count(); }
    uint32_t IndexCount() const { return indices_.Count(); }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int reserveBounds(lua_State* L);
    static int reserveIndices(lua_State* L);
    static int setBounds(lua_State* L);
    static int setIndex(lua_State* L);

private:
    DynArray<AxisAlignedBox> boxes_;
    DynArray<uint32_t> indices_;
};
