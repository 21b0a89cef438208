/*
 * Draws a tile sheet. An item selects a cell of the deck's grid space, that cell's top-left
 * location gives the tile's UV rectangle, and the deck's quad is emitted with the tile-local
 * uvQuad placed inside that rectangle. Item bounds come only from quad, so every change to quad
 * marks the bounds dirty, while changes to uvQuad do not. Serialisation stores the grid space's
 * fields and then the texture's id. The script methods set the two quads, the grid size, or apply
 * a transform to either quad.
 */
#include "scene/DIVATileDeck2D.h"

#include "data/DIVADeserializer.h"
#include "data/DIVASerializer.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/GpuTexture.h"

DIVATileDeck2D::DIVATileDeck2D()
{
    DeclareTypeRecord<DIVATileDeck2D, Deck, DIVAGridSpace>(this);
    contentMask = 1;
}

bool DIVATileDeck2D::GetTileUVRect(uint32_t item, Rect2D& rect) const
{
    if (!HasCells())
        return false;
    // Item numbers are 1-based, so item 1 is cell address 0.
    const Point2D corner = GetTileLoc(CellAddrToCoord(int32_t(item - 1)), TILE_LEFT_TOP);
    const float u = corner.x;
    const float v = corner.y;
    // Measured through the sums, as the edges of neighbouring tiles are.
    const float w = (u + TileWidth()) - u;
    const float h = (v + TileHeight()) - v;
    rect = Rect2D{u, u + w, v, v + h};
    return true;
}

// A deck with a shader of its own gets world-space positions and applies
// view and projection itself.
void DIVATileDeck2D::DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float)
{
    Rect2D tile;
    if (!GetTileUVRect(item, tile))
        return;
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    device->SetupTriangleDrawing();
    device->SetCpuTransformStages(Shader() ? 1 : 3);
    const float w = tile.xMax - tile.xMin;
    const float h = tile.yMax - tile.yMin;
    float uvs[4][2];
    // The four UV corners are copied into a local array of eight floats, which is what the emit
    // call receives.
    std::copy(&uvQuad.points[0][0], &uvQuad.points[0][0] + 8, &uvs[0][0]);
    // The tile's centre and size are passed, with the height negated, so the tile-local UV quad is
    // placed in the tile while v grows down the texture.
    device->EmitQuadScaledUV(quad.points, uvs, x, y, z, xScale, yScale, tile.xMin + w * 0.5f, tile.yMin + h * 0.5f,
                             w, -h);
}

void DIVATileDeck2D::SetQuad(const Quad2D& corners)
{
    quad = corners;
    // ComputeItemBounds returns quad.Bounds(), so cached bounds must be refreshed after any corner
    // change.
    MarkBoundsDirty();
}

void DIVATileDeck2D::TransformQuad(const AffineMatrix& m)
{
    quad.Transform(m);
    MarkBoundsDirty();
}

void DIVATileDeck2D::WriteSerialized(LuaStackView& view, DIVASerializer* serializer)
{
    DIVAGridSpace::WriteSerialized(view, serializer);
    // Without a serializer there is no way to map the texture to an id, so only the grid fields
    // are written.
    if (serializer)
        view.WriteFieldUnsigned("mTexture", serializer->IdForObject(Texture()));
}

// An id that names no object, or no texture, clears the texture.
void DIVATileDeck2D::ReadSerialized(LuaStackView& view, DIVADeserializer* deserializer)
{
    DIVAGridSpace::ReadSerialized(view, deserializer);
    // A missing "mTexture" field reads as id 0.
    DIVALuaObject* object = deserializer ? deserializer->ObjectForId(view.ReadUInt32Field("mTexture", 0)) : nullptr;
    SetTexture(object ? object->CastTo<GpuTexture>() : nullptr);
}

// Script methods ------------------------------------------------------------------

int DIVATileDeck2D::setQuad(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATileDeck2D* self = ScriptSelf<DIVATileDeck2D>(view, "UNNNNNNNN"))
        self->SetQuad(ReadQuadArgs(view, 2));
    return 0;
}

int DIVATileDeck2D::setRect(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATileDeck2D* self = ScriptSelf<DIVATileDeck2D>(view, "UNNNN"))
        self->SetQuad(ReadRectArgs(view, 2));
    return 0;
}

int DIVATileDeck2D::setUVQuad(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATileDeck2D* self = ScriptSelf<DIVATileDeck2D>(view, "UNNNNNNNN"))
        self->uvQuad = ReadQuadArgs(view, 2);
    return 0;
}

int DIVATileDeck2D::setUVRect(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATileDeck2D* self = ScriptSelf<DIVATileDeck2D>(view, "UNNNN"))
        self->uvQuad = ReadRectArgs(view, 2);
    return 0;
}

// The default cells divide the texture's UV range among the tiles; a size of
// 0 makes them infinite, and such a grid draws nothing.
int DIVATileDeck2D::setSize(lua_State* L)
{
    LuaStackView view(L);
    DIVATileDeck2D* self = ScriptSelf<DIVATileDeck2D>(view, "UNN");
    if (!self)
        return 0;
    const uint32_t width = view.ReadUInt32(2, 0);
    const uint32_t height = view.ReadUInt32(3, 0);
    // For example, width 4 and height 2 give default cells of 0.25 by 0.5 in UV space. Arguments 6
    // and 7 default to 0, and arguments 8 and 9 default to the cell size.
    const float cellWidth = view.ReadFloat(4, float(1.0 / double(width)));
    const float cellHeight = view.ReadFloat(5, float(1.0 / double(height)));
    self->SetSize(int32_t(width), int32_t(height), cellWidth, cellHeight, view.ReadFloat(6, 0.0f),
                  view.ReadFloat(7, 0.0f), view.ReadFloat(8, cellWidth), view.ReadFloat(9, cellHeight));
    return 0;
}

// transform goes through TransformQuad and so marks the bounds dirty; transformUV does not.
int DIVATileDeck2D::transform(lua_State* L) { return ApplyTransformArg(L, &DIVATileDeck2D::TransformQuad); }
int DIVATileDeck2D::transformUV(lua_State* L) { return ApplyTransformArg(L, &DIVATileDeck2D::TransformUVQuad); }

void DIVATileDeck2D::PublishScriptConstants(LuaStackView& view) { DIVAGridSpace::PublishScriptConstants(view); }

void DIVATileDeck2D::RegisterScriptMethods(LuaStackView& view)
{
    Deck::RegisterScriptMethods(view);
    // Both bases' methods are registered before this deck's own methods.
    DIVAGridSpace::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"setQuad", &DIVATileDeck2D::setQuad},
        {"setRect", &DIVATileDeck2D::setRect},
        {"setUVQuad", &DIVATileDeck2D::setUVQuad},
        {"setUVRect", &DIVATileDeck2D::setUVRect},
        {"setSize", &DIVATileDeck2D::setSize},
        {"transform", &DIVATileDeck2D::transform},
        {"transformUV", &DIVATileDeck2D::transformUV},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
