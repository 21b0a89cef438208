/*
 * Keeps, for each item, a list of 2-D segments and a rectangle that bounds them; the deck only
 * reports these bounds. Lists are sized first with ReserveSurfaceLists, then each list with
 * ReserveSurfaces, and then segments are filled with SetSurface, which grows the list's rectangle
 * as it goes. Script calls take 1-based list and segment numbers and subtract one before reaching
 * the C++ methods, which ignore or refuse indices outside the arrays.
 */
#include "scene/DIVASurfaceDeck2D.h"

#include <algorithm>

namespace {

// Expects lo <= hi, so a value cannot be both below lo and above hi. For example, lo 2, hi 5 and
// value 7 gives hi 7, while value 3 changes nothing.
void GrowAxis(float value, float& lo, float& hi)
{
    if (value < lo)
        lo = value;
    else if (value > hi)
        hi = value;
}

void GrowRect(Rect2D& rect, float x, float y)
{
    GrowAxis(x, rect.xMin, rect.xMax);
    GrowAxis(y, rect.yMin, rect.yMax);
}

}  // namespace

DIVASurfaceDeck2D::DIVASurfaceDeck2D()
{
    DeclareTypeRecord<DIVASurfaceDeck2D, Deck>(this);
    contentMask = 6;
}

// Starts from the zero box, so the result always holds the origin.
AxisAlignedBox DIVASurfaceDeck2D::GetAllItemsBounds()
{
    AxisAlignedBox box{};
    for (const SurfaceListEntry& list : lists_)
        box.Grow(AxisAlignedBox::OfRect(list.bounds));
    return box;
}

AxisAlignedBox DIVASurfaceDeck2D::ComputeItemBounds(uint32_t item)
{
    // Items are 1-based. Item 0 wraps to 4294967295 in the unsigned subtraction, so this single
    // comparison rejects both item 0 and items past the last list.
    return item - 1 < lists_.Count() ? AxisAlignedBox::OfRect(lists_[item - 1].bounds) : AxisAlignedBox{};
}

bool DIVASurfaceDeck2D::ReserveSurfaceLists(uint32_t count)
{
    return lists_.InitWithin32Bits(count);
}

bool DIVASurfaceDeck2D::ReserveSurfaces(uint32_t list, uint32_t count)
{
    if (list >= lists_.Count())
        return false;
    DynArray<SurfaceSegment>& surfaces = lists_[list].surfaces;
    if (!surfaces.InitWithin32Bits(count))
        return false;
    // Every segment is set to all-zero coordinates, whatever the array held before.
    std::fill(surfaces.begin(), surfaces.end(), SurfaceSegment{});
    return true;
}

void DIVASurfaceDeck2D::SetSurface(uint32_t list, uint32_t surface, const SurfaceSegment& segment)
{
    if (list >= lists_.Count())
        return;
    // This runs as soon as the list index is valid, even if the segment index is then rejected.
    MarkBoundsDirty();
    SurfaceListEntry& entry = lists_[list];
    if (surface >= entry.surfaces.Count())
        return;
    entry.surfaces[surface] = segment;
    // Segment 0 seeds the rectangle with its first point. For example, (3,4)-(1,6) starts at
    // {3,3,4,4}, and growing by (1,6) gives {1,3,4,6}. Setting segment 0 again discards the bounds
    // of the other segments.
    if (surface == 0)
        entry.bounds = Rect2D{segment.x0, segment.x0, segment.y0, segment.y0};
    else
        GrowRect(entry.bounds, segment.x0, segment.y0);
    GrowRect(entry.bounds, segment.x1, segment.y1);
}

// Script methods ------------------------------------------------------------------

namespace {

using Self = DIVASurfaceDeck2D;

}  // namespace

int DIVASurfaceDeck2D::reserveSurfaceLists(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UN"))
        self->ReserveSurfaceLists(view.ReadUInt32(2, 0));
    return 0;
}

int DIVASurfaceDeck2D::reserveSurfaces(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UNN"))
        self->ReserveSurfaces(view.ReadUInt32(2, 1) - 1, view.ReadUInt32(3, 0));
    return 0;
}

int DIVASurfaceDeck2D::setSurface(lua_State* L)
{
    LuaStackView view(L);
    Self* self = ScriptSelf<Self>(view, "UNNNNNN");
    if (!self)
        return 0;
    // Arguments 4 to 7 become x0, y0, x1 and y1 in that order; any that are missing are 0.
    const SurfaceSegment segment{view.ReadFloat(4, 0.0f), view.ReadFloat(5, 0.0f), view.ReadFloat(6, 0.0f),
                                 view.ReadFloat(7, 0.0f)};
    // An argument of 0 wraps to 4294967295 after the subtraction and is then dropped by
    // SetSurface's range checks.
    self->SetSurface(view.ReadUInt32(2, 1) - 1, view.ReadUInt32(3, 1) - 1, segment);
    return 0;
}

void DIVASurfaceDeck2D::RegisterScriptMethods(LuaStackView& view)
{
    // Deck's methods go in first. luaL_register with a null name then adds these entries to the
    // table on top of the stack.
    Deck::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"reserveSurfaceLists", &DIVASurfaceDeck2D::reserveSurfaceLists},
        {"reserveSurfaces", &DIVASurfaceDeck2D::reserveSurfaces},
        {"setSurface", &DIVASurfaceDeck2D::setSurface},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
