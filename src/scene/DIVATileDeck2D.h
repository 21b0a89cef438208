#pragma once
// A tile sheet: the texture divided into tiles by the deck's own grid space;
// item i draws the deck's quad with the UVs of tile i (cells counted row by
// row from the top of the texture). The UV quad is tile-local, -0.5 to 0.5.
// Staggered shapes shift the tiles of odd rows right by half a cell.

#include "scene/DIVAGridSpace.h"
#include "scene/Deck.h"
#include "scene/Quad2D.h"

class DIVATileDeck2D : public Deck, public DIVAGridSpace {
    DIVA_FACTORY_CLASS(DIVATileDeck2D)

    DIVATileDeck2D();

    AxisAlignedBox GetAllItemsBounds() override { return GetItemZeroBounds(); }
    // Nothing on a grid without cells.
    void DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float zScale) override;
    AxisAlignedBox ComputeItemBounds(uint32_t) override { return quad.Bounds(); }

    // The texture rectangle of an item (xMin, xMax, yMin, yMax in UV space,
    // v growing down the texture); false on a grid without cells.
    bool GetTileUVRect(uint32_t item, Rect2D& rect) const;

    // Corner changes go through these so the deck's bounds follow.
    void SetQuad(const Quad2D& corners);
    void TransformQuad(const AffineMatrix& m);
    void TransformUVQuad(const AffineMatrix& m) { uvQuad.Transform(m); }

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;
    // The grid space's fields, then the texture as "mTexture".
    void ReadSerialized(LuaStackView& view, DIVADeserializer* deserializer) override;
    void WriteSerialized(LuaStackView& view, DIVASerializer* serializer) override;

    static int setQuad(lua_State* L);
    static int setRect(lua_State* L);
    static int setUVQuad(lua_State* L);
    static int setUVRect(lua_State* L);
    static int setSize(lua_State* L);
    static int transform(lua_State* L);
    static int transformUV(lua_State* L);

    Quad2D quad = QuadPair::Default().quad;
    Quad2D uvQuad = QuadPair::Default().quad;
};
