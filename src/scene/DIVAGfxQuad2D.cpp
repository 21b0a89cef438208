/*
 * A deck of one quad and its UV quad: every item draws the same pair at the given position and x/y
 * scale, and the item bounds are the quad's bounds. Changes to the quad mark the bounds dirty. UV
 * changes do not, since the bounds read only the quad. Scripts set either quad from corners or a
 * rectangle, or transform it with a matrix.
 */
#include "scene/DIVAGfxQuad2D.h"

DIVAGfxQuad2D::DIVAGfxQuad2D()
{
    DeclareTypeRecord<DIVAGfxQuad2D, Deck>(this);
    contentMask = 1;
}

// The item number and the z scale take no part in drawing.
void DIVAGfxQuad2D::DrawItem(uint32_t, float x, float y, float z, float xScale, float yScale, float)
{
    PrepareQuadDrawing();
    EmitQuad(pair.quad, pair.uv, x, y, z, xScale, yScale);
}

void DIVAGfxQuad2D::SetQuad(const Quad2D& quad)
{
    pair.quad = quad;
    MarkBoundsDirty();
}

void DIVAGfxQuad2D::TransformQuad(const AffineMatrix& m)
{
    pair.quad.Transform(m);
    MarkBoundsDirty();
}

// Script methods ------------------------------------------------------------------

int DIVAGfxQuad2D::setQuad(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAGfxQuad2D* self = ScriptSelf<DIVAGfxQuad2D>(view, "UNNNNNNNN"))
        self->SetQuad(ReadQuadArgs(view, 2));
    return 0;
}

int DIVAGfxQuad2D::setRect(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAGfxQuad2D* self = ScriptSelf<DIVAGfxQuad2D>(view, "UNNNN"))
        self->SetQuad(ReadRectArgs(view, 2));
    return 0;
}

int DIVAGfxQuad2D::setUVQuad(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAGfxQuad2D* self = ScriptSelf<DIVAGfxQuad2D>(view, "UNNNNNNNN"))
        self->pair.uv = ReadQuadArgs(view, 2);
    return 0;
}

int DIVAGfxQuad2D::setUVRect(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAGfxQuad2D* self = ScriptSelf<DIVAGfxQuad2D>(view, "UNNNN"))
        self->pair.uv = ReadRectArgs(view, 2);
    return 0;
}

// transform goes through TransformQuad so that the bounds are marked dirty.
int DIVAGfxQuad2D::transform(lua_State* L) { return ApplyTransformArg(L, &DIVAGfxQuad2D::TransformQuad); }
int DIVAGfxQuad2D::transformUV(lua_State* L) { return ApplyTransformArg(L, &DIVAGfxQuad2D::TransformUVQuad); }

void DIVAGfxQuad2D::PublishScriptConstants(LuaStackView& view)
{
    PublishConstants(view, {{"FILTER_POINT", 9728}, {"FILTER_BILERP", 9729}});
}

void DIVAGfxQuad2D::RegisterScriptMethods(LuaStackView& view)
{
    // Deck methods are registered first; these are added to the same table.
    Deck::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"setQuad", &DIVAGfxQuad2D::setQuad},
        {"setRect", &DIVAGfxQuad2D::setRect},
        {"setUVQuad", &DIVAGfxQuad2D::setUVQuad},
        {"setUVRect", &DIVAGfxQuad2D::setUVRect},
        {"transform", &DIVAGfxQuad2D::transform},
        {"transformUV", &DIVAGfxQuad2D::transformUV},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
