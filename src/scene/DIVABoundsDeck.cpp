/*
 * Keeps a table of boxes and a table of indices that map items to boxes. Reserving fills boxes
 * with kReservedBox and indices with 0, 1, 2 and onward, so with equal sizes item n maps to box n
 * - 1. Script methods take 1-based numbers and pass 0-based ones to the C++ methods.
 */
#include "scene/DIVABoundsDeck.h"

#include <algorithm>
#include <numeric>

DIVABoundsDeck::DIVABoundsDeck()
{
    DeclareTypeRecord<DIVABoundsDeck, Deck>(this);
}

AxisAlignedBox DIVABoundsDeck::GetAllItemsBounds()
{
    if (boxes_.Empty())
        return AxisAlignedBox{};
    // Starting from box 0 and growing by every box gives the union without a separate empty
    // starting box.
    AxisAlignedBox all = boxes_[0];
    for (const AxisAlignedBox& box : boxes_)
        all.Grow(box);
    return all;
}

AxisAlignedBox DIVABoundsDeck::ComputeItemBounds(uint32_t item)
{
    if (indices_.Empty() || boxes_.Empty())
        return AxisAlignedBox{};
    // item is 1-based and both lookups wrap modulo table size. Example: three indices 0, 1, 2 and
    // two boxes; item 5 gives entry 4 % 3 = 1, index 1, box 1 % 2 = 1.
    return boxes_[indices_[(item - 1) % indices_.Count()] % boxes_.Count()];
}

bool DIVABoundsDeck::ReserveBounds(uint32_t count)
{
    // On failure the table is left unfilled and false is returned.
    if (!boxes_.InitWithin32Bits(count))
        return false;
    std::fill(boxes_.begin(), boxes_.end(), kReservedBox);
    return true;
}

bool DIVABoundsDeck::ReserveIndices(uint32_t count)
{
    if (!indices_.InitWithin32Bits(count))
        return false;
    std::iota(indices_.begin(), indices_.end(), 0u);
    return true;
}

void DIVABoundsDeck::SetBounds(uint32_t box, const AxisAlignedBox& bounds)
{
    // An out-of-range box is ignored, which also catches the wrapped value from a script box of 0.
    if (box >= boxes_.Count())
        return;
    AxisAlignedBox& stored = boxes_[box];
    // Sorting each axis accepts swapped corners; example: min.x 5 and max.x 1 are stored as 1 and
    // 5.
    for (auto axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
        stored.min.*axis = std::min(bounds.min.*axis, bounds.max.*axis);
        stored.max.*axis = std::max(bounds.min.*axis, bounds.max.*axis);
    }
    MarkBoundsDirty();
}

void DIVABoundsDeck::SetIndex(uint32_t entry, uint32_t box)
{
    // The box is not range-checked here, since ComputeItemBounds wraps it modulo the box count.
    if (entry < indices_.Count())
        indices_[entry] = box;
}

// Script methods ------------------------------------------------------------------

namespace {

using Self = DIVABoundsDeck;

}  // namespace

int DIVABoundsDeck::reserveBounds(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UN"))
        self->ReserveBounds(view.ReadUInt32(2, 0));
    return 0;
}

int DIVABoundsDeck::reserveIndices(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UN"))
        self->ReserveIndices(view.ReadUInt32(2, 0));
    return 0;
}

int DIVABoundsDeck::setBounds(lua_State* L)
{
    LuaStackView view(L);
    Self* self = ScriptSelf<Self>(view, "UN");
    if (!self)
        return 0;
    const LuaStackView::Box3f b = view.ReadBox3D(3);
    // Box number defaults to 1; a 0 wraps to the largest uint32 and SetBounds ignores it.
    self->SetBounds(view.ReadUInt32(2, 1) - 1, AxisAlignedBox{{b.xMin, b.yMin, b.zMin}, {b.xMax, b.yMax, b.zMax}});
    return 0;
}

int DIVABoundsDeck::setIndex(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UN"))
        self->SetIndex(view.ReadUInt32(2, 1) - 1, view.ReadUInt32(3, 1) - 1);
    return 0;
}

void DIVABoundsDeck::RegisterScriptMethods(LuaStackView& view)
{
    // Base deck methods go into the same table first.
    Deck::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"reserveBounds", &DIVABoundsDeck::reserveBounds},
        {"reserveIndices", &DIVABoundsDeck::reserveIndices},
        {"setBounds", &DIVABoundsDeck::setBounds},
        {"setIndex", &DIVABoundsDeck::setIndex},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
