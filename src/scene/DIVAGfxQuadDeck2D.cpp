/*
 * A deck of quad/UV pairs addressed by item number. Drawing and item bounds pick a pair with
 * WrappedPair; an empty deck draws nothing and has zero bounds. Reserve must come before setting
 * pairs. SetQuad and SetUVQuad check no index, and the script setters pass PairCount to
 * SetIndexedQuad for that. Quad changes mark the bounds dirty; UV changes do not.
 */
#include "scene/DIVAGfxQuadDeck2D.h"

#include <new>

DIVAGfxQuadDeck2D::DIVAGfxQuadDeck2D()
{
    DeclareTypeRecord<DIVAGfxQuadDeck2D, Deck>(this);
    contentMask = 1;
}

// Starts from the zero box, so the result always holds the origin.
AxisAlignedBox DIVAGfxQuadDeck2D::GetAllItemsBounds()
{
    AxisAlignedBox box{};
    for (const QuadPair& pair : pairs_)
        pair.quad.GrowBox(box);
    return box;
}

void DIVAGfxQuadDeck2D::DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float)
{
    PrepareQuadDrawing();
    // The empty check keeps WrappedPair from taking a remainder by zero.
    if (pairs_.Empty())
        return;
    // Example with 3 pairs: item 5 draws pair 1, and item 0 wraps to 0xFFFFFFFF, whose remainder
    // is 0, so it draws pair 0 like item 1.
    const QuadPair& pair = WrappedPair(item);
    EmitQuad(pair.quad, pair.uv, x, y, z, xScale, yScale);
}

AxisAlignedBox DIVAGfxQuadDeck2D::ComputeItemBounds(uint32_t item)
{
    return pairs_.Empty() ? AxisAlignedBox{} : WrappedPair(item).quad.Bounds();
}

bool DIVAGfxQuadDeck2D::Reserve(uint32_t count)
{
    try {
        pairs_.Init(count);
    } catch (const std::bad_alloc&) {
        // A failed allocation leaves no pairs, so drawing and bounds take their empty paths.
        pairs_.Clear();
        return false;
    }
    for (QuadPair& pair : pairs_)
        pair = QuadPair::Default();
    return true;
}

void DIVAGfxQuadDeck2D::SetQuad(uint32_t i, const Quad2D& quad)
{
    pairs_[i].quad = quad;
    MarkBoundsDirty();
}

void DIVAGfxQuadDeck2D::TransformQuads(const AffineMatrix& m)
{
    for (QuadPair& pair : pairs_)
        pair.quad.Transform(m);
    MarkBoundsDirty();
}

void DIVAGfxQuadDeck2D::TransformUVQuads(const AffineMatrix& m)
{
    for (QuadPair& pair : pairs_)
        pair.uv.Transform(m);
}

// Script methods ------------------------------------------------------------------

namespace {

using Self = DIVAGfxQuadDeck2D;

}  // namespace

int DIVAGfxQuadDeck2D::reserve(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UN"))
        self->Reserve(view.ReadUInt32(2, 0));
    return 0;
}

int DIVAGfxQuadDeck2D::setQuad(lua_State* L)
{
    // The format asks for the self, an index and eight corner numbers; the rect forms take four
    // numbers instead.
    return SetIndexedQuad(L, "UNNNNNNNNN", &Self::PairCount, &Self::SetQuad, false);
}

int DIVAGfxQuadDeck2D::setRect(lua_State* L)
{
    return SetIndexedQuad(L, "UNNNNN", &Self::PairCount, &Self::SetQuad, true);
}

int DIVAGfxQuadDeck2D::setUVQuad(lua_State* L)
{
    return SetIndexedQuad(L, "UNNNNNNNNN", &Self::PairCount, &Self::SetUVQuad, false);
}

int DIVAGfxQuadDeck2D::setUVRect(lua_State* L)
{
    return SetIndexedQuad(L, "UNNNNN", &Self::PairCount, &Self::SetUVQuad, true);
}

int DIVAGfxQuadDeck2D::transform(lua_State* L) { return ApplyTransformArg(L, &Self::TransformQuads); }
int DIVAGfxQuadDeck2D::transformUV(lua_State* L) { return ApplyTransformArg(L, &Self::TransformUVQuads); }

void DIVAGfxQuadDeck2D::RegisterScriptMethods(LuaStackView& view)
{
    Deck::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"reserve", &DIVAGfxQuadDeck2D::reserve},
        {"setQuad", &DIVAGfxQuadDeck2D::setQuad},
        {"setRect", &DIVAGfxQuadDeck2D::setRect},
        {"setUVQuad", &DIVAGfxQuadDeck2D::setUVQuad},
        {"setUVRect", &DIVAGfxQuadDeck2D::setUVRect},
        {"transform", &DIVAGfxQuadDeck2D::transform},
        {"transformUV", &DIVAGfxQuadDeck2D::transformUV},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
