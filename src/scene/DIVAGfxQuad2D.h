#pragma once
// A deck of one textured quad: every item number draws the same quad.

#include "scene/Deck.h"
#include "scene/Quad2D.h"

class DIVAGfxQuad2D : public Deck {
    DIVA_FACTORY_CLASS(DIVAGfxQuad2D)

    DIVAGfxQuad2D();

    AxisAlignedBox GetAllItemsBounds() override { return GetItemZeroBounds(); }
    void DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float zScale) override;
    AxisAlignedBox ComputeItemBounds(uint32_t item) override { return pair.quad.Bounds(); }

    // Corner changes go through these so the deck's bounds follow.
    void SetQuad(const Quad2D& quad);
    void TransformQuad(const AffineMatrix& m);
    void TransformUVQuad(const AffineMatrix& m) { pair.uv.Transform(m); }

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int setQuad(lua_State* L);
    static int setRect(lua_State* L);
    static int setUVQuad(lua_State* L);
    static int setUVRect(lua_State* L);
    static int transform(lua_State* L);
    static int transformUV(lua_State* L);

    QuadPair pair = QuadPair::Default();
};
