#pragma once
// Lists of 2-D line segments ("surfaces"), one list per item, each with the
// bounds of its segments. The deck draws nothing; its items measure.
//
// Lists and segments start zeroed: a list whose segments were never set
// measures as the zero box.

#include <cstdint>

#include "scene/Deck.h"
#include "util/DynArray.h"
#include "util/Rect2D.h"

struct SurfaceSegment {
    float x0, y0, x1, y1;
};

struct SurfaceListEntry {
    DynArray<SurfaceSegment> surfaces;
    Rect2D bounds;
};

class DIVASurfaceDeck2D : public Deck {
    DIVA_FACTORY_CLASS(DIVASurfaceDeck2D)

    DIVASurfaceDeck2D();

    AxisAlignedBox GetAllItemsBounds() override;
    AxisAlignedBox ComputeItemBounds(uint32_t item) override;

    // Counts whose bytes do not fit 32 bits, or that cannot be had, leave
    // the array empty and answer false.
    bool ReserveSurfaceLists(uint32_t count);
    // 0-based list; nothing for a list outside the deck.
    bool ReserveSurfaces(uint32_t list, uint32_t count);
    // 0-based; the list's bounds restart at segment 0 and grow by the others.
    void SetSurface(uint32_t list, uint32_t surface, const SurfaceSegment& segment);
    uint32_t ListCount() const { return lists_.Count(); }
    const SurfaceListEntry& List(uint32_t list) const { return lists_[list]; }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int reserveSurfaceLists(lua_State* L);
    static int reserveSurfaces(lua_State* L);
    static int setSurface(lua_State* L);

private:
    DynArray<SurfaceListEntry> lists_;
};
