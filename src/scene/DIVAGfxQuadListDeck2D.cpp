/*
 * A deck whose items each draw a list of quads. An item picks a list span, the span a run of
 * pairs, and each pair a quad and a UV quad; item, list and pair numbers are wrapped by the array
 * sizes. VisitListPairs walks that run for drawing, item bounds and hit tests. It skips pairs
 * whose indices lie outside the current arrays and stops when the callback answers true. The four
 * arrays are reserved separately, and SetList and SetPair do nothing until their target arrays are
 * non-empty.
 */
#include "scene/DIVAGfxQuadListDeck2D.h"

#include <new>

#include "scene/DIVADeckRemapper.h"
#include "util/Geometry.h"

DIVAGfxQuadListDeck2D::DIVAGfxQuadListDeck2D()
{
    DeclareTypeRecord<DIVAGfxQuadListDeck2D, Deck>(this);
    contentMask = 1;
}

template <class T>
bool DIVAGfxQuadListDeck2D::ReserveZeroed(DynArray<T>& array, uint32_t count)
{
    // Nothing here fills the elements, so their types must construct themselves zeroed; a failed
    // allocation leaves the array empty and answers false.
    static_assert(!std::is_trivial_v<T>, "elements must construct zeroed");
    try {
        array.Init(count);
    } catch (const std::bad_alloc&) {
        array.Clear();
        return false;
    }
    return true;
}

// The pair indices run unsigned from the first pair while below first +
// count, which wraps in 32 bits as the counts do.
template <class Visit>
bool DIVAGfxQuadListDeck2D::VisitListPairs(uint32_t item, Visit visit) const
{
    if (lists_.Empty() || pairs_.Empty())
        return false;
    const QuadListSpan& list = lists_[(item - 1) % lists_.Count()];
    const uint32_t end = list.firstPair + list.pairCount;
    // Example: 5 pairs, first pair 3 and count 4 visit pairs 3, 4, 0 and 1.
    for (uint32_t i = list.firstPair; i < end; ++i) {
        const QuadListPair& pair = pairs_[i % pairs_.Count()];
        // Pairs keep the indices taken when they were set, so a later, smaller reserve of quads or
        // UV quads leaves them out of range.
        if (pair.quad >= quads_.Count() || pair.uvQuad >= uvQuads_.Count())
            continue;
        // A true from the callback stops the walk and is passed on.
        if (visit(quads_[pair.quad], uvQuads_[pair.uvQuad]))
            return true;
    }
    return false;
}

AxisAlignedBox DIVAGfxQuadListDeck2D::GetAllItemsBounds()
{
    AxisAlignedBox box{};
    // All quads count, whether listed or not, and the origin is always in the box.
    for (const Quad2D& quad : quads_)
        quad.GrowBox(box);
    return box;
}

void DIVAGfxQuadListDeck2D::DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float)
{
    // Without lists nothing happens, not even the draw setup.
    if (lists_.Empty())
        return;
    PrepareQuadDrawing();
    VisitListPairs(item, [&](const Quad2D& quad, const Quad2D& uv) {
        EmitQuad(quad, uv, x, y, z, xScale, yScale);
        return false;
    });
}

AxisAlignedBox DIVAGfxQuadListDeck2D::ComputeItemBounds(uint32_t item)
{
    AxisAlignedBox box{};
    // The first visited quad seeds the box, so unlike the all-items bounds the origin need not be
    // inside; an item with no usable pair gets the zero box.
    bool first = true;
    VisitListPairs(item, [&](const Quad2D& quad, const Quad2D&) {
        if (first)
            box = quad.Bounds();
        else
            quad.GrowBox(box);
        first = false;
        return false;
    });
    return box;
}

bool DIVAGfxQuadListDeck2D::Inside(uint32_t word, DIVADeckRemapper* remapper, float x, float y)
{
    if (remapper)
        word = remapper->Remap(word);
    // Only the remapped item selects the list; the flips and the hidden bit play no part in the
    // test.
    return VisitListPairs(word & DeckIndex::kItemMask, [&](const Quad2D& quad, const Quad2D&) {
        Point2D corners[4];
        // Only the x and y of each corner are tested.
        for (int k = 0; k < 4; ++k)
            corners[k] = Point2D{quad.points[k][0], quad.points[k][1]};
        return PointInQuad(corners, x, y);
    });
}

void DIVAGfxQuadListDeck2D::SetList(uint32_t list, uint32_t firstPair, uint32_t pairCount)
{
    if (lists_.Empty() || pairs_.Empty())
        return;
    // list and firstPair are 1-based and wrapped; pairCount is kept as given and may exceed the
    // pairs, with the walk wrapping round. Example with 4 pairs: first pair 6 becomes pair 1.
    lists_[(list - 1) % lists_.Count()] = QuadListSpan{(firstPair - 1) % pairs_.Count(), pairCount};
}

void DIVAGfxQuadListDeck2D::SetPair(uint32_t pair, uint32_t uvQuad, uint32_t quad)
{
    if (pairs_.Empty() || uvQuads_.Empty() || quads_.Empty())
        return;
    // Here pair is 0-based; each index wraps by its array's size at this moment.
    pairs_[pair % pairs_.Count()] = QuadListPair{uvQuad % uvQuads_.Count(), quad % quads_.Count()};
}

void DIVAGfxQuadListDeck2D::SetQuad(uint32_t i, const Quad2D& quad)
{
    // No range check here; the script setQuad passes QuadCount to SetIndexedQuad.
    quads_[i] = quad;
    MarkBoundsDirty();
}

void DIVAGfxQuadListDeck2D::TransformQuads(const AffineMatrix& m)
{
    for (Quad2D& quad : quads_)
        quad.Transform(m);
    MarkBoundsDirty();
}

void DIVAGfxQuadListDeck2D::TransformUVQuads(const AffineMatrix& m)
{
    for (Quad2D& uv : uvQuads_)
        uv.Transform(m);
}

// Script methods ------------------------------------------------------------------

namespace {

using Self = DIVAGfxQuadListDeck2D;

// Shared by the four reserve methods; a missing count reads as 0.
int Reserve(lua_State* L, bool (Self::*reserve)(uint32_t))
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UN"))
        (self->*reserve)(view.ReadUInt32(2, 0));
    return 0;
}

}  // namespace

int DIVAGfxQuadListDeck2D::reserveLists(lua_State* L) { return Reserve(L, &Self::ReserveLists); }
int DIVAGfxQuadListDeck2D::reservePairs(lua_State* L) { return Reserve(L, &Self::ReservePairs); }
int DIVAGfxQuadListDeck2D::reserveQuads(lua_State* L) { return Reserve(L, &Self::ReserveQuads); }
int DIVAGfxQuadListDeck2D::reserveUVQuads(lua_State* L) { return Reserve(L, &Self::ReserveUVQuads); }

int DIVAGfxQuadListDeck2D::setList(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UNNN"))
        self->SetList(view.ReadUInt32(2, 1), view.ReadUInt32(3, 1), view.ReadUInt32(4, 0));
    return 0;
}

// Pair, UV quad and quad are checked in that order; the first failure is
// logged and stops the call.
int DIVAGfxQuadListDeck2D::setPair(lua_State* L)
{
    LuaStackView view(L);
    Self* self = ScriptSelf<Self>(view, "UNNN");
    if (!self)
        return 0;
    // Script numbers are 1-based; a 0 wraps to 0xFFFFFFFF and fails its range check.
    const uint32_t pair = view.ReadUInt32(2, 1) - 1;
    const uint32_t uv = view.ReadUInt32(3, 1) - 1;
    const uint32_t quad = view.ReadUInt32(4, 1) - 1;
    if (VerifyIndexInRange(pair, self->PairCount(), L) && VerifyIndexInRange(uv, self->UVQuadCount(), L) &&
        VerifyIndexInRange(quad, self->QuadCount(), L))
        self->SetPair(pair, uv, quad);
    return 0;
}

int DIVAGfxQuadListDeck2D::setQuad(lua_State* L)
{
    return SetIndexedQuad(L, "UNNNNNNNNN", &Self::QuadCount, &Self::SetQuad, false);
}

int DIVAGfxQuadListDeck2D::setRect(lua_State* L)
{
    return SetIndexedQuad(L, "UNNNNN", &Self::QuadCount, &Self::SetQuad, true);
}

int DIVAGfxQuadListDeck2D::setUVQuad(lua_State* L)
{
    return SetIndexedQuad(L, "UNNNNNNNNN", &Self::UVQuadCount, &Self::SetUVQuad, false);
}

int DIVAGfxQuadListDeck2D::setUVRect(lua_State* L)
{
    return SetIndexedQuad(L, "UNNNNN", &Self::UVQuadCount, &Self::SetUVQuad, true);
}

int DIVAGfxQuadListDeck2D::transform(lua_State* L) { return ApplyTransformArg(L, &Self::TransformQuads); }
int DIVAGfxQuadListDeck2D::transformUV(lua_State* L) { return ApplyTransformArg(L, &Self::TransformUVQuads); }

void DIVAGfxQuadListDeck2D::RegisterScriptMethods(LuaStackView& view)
{
    // Deck methods are registered first, then these into the same table.
    Deck::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"reserveLists", &DIVAGfxQuadListDeck2D::reserveLists},
        {"reservePairs", &DIVAGfxQuadListDeck2D::reservePairs},
        {"reserveQuads", &DIVAGfxQuadListDeck2D::reserveQuads},
        {"reserveUVQuads", &DIVAGfxQuadListDeck2D::reserveUVQuads},
        {"setList", &DIVAGfxQuadListDeck2D::setList},
        {"setPair", &DIVAGfxQuadListDeck2D::setPair},
        {"setQuad", &DIVAGfxQuadListDeck2D::setQuad},
        {"setRect", &DIVAGfxQuadListDeck2D::setRect},
        {"setUVQuad", &DIVAGfxQuadListDeck2D::setUVQuad},
        {"setUVRect", &DIVAGfxQuadListDeck2D::setUVRect},
        {"transform", &DIVAGfxQuadListDeck2D::transform},
        {"transformUV", &DIVAGfxQuadListDeck2D::transformUV},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
