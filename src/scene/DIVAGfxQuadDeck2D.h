#pragma once
// A deck of quad/UV-quad pairs: item i draws pair i, item numbers past the
// pair count wrapping around.

#include "scene/Deck.h"
#include "scene/Quad2D.h"
#include "util/DynArray.h"

class DIVAGfxQuadDeck2D : public Deck {
    DIVA_FACTORY_CLASS(DIVAGfxQuadDeck2D)

    DIVAGfxQuadDeck2D();

    AxisAlignedBox GetAllItemsBounds() override;
    void DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float zScale) override;
    AxisAlignedBox ComputeItemBounds(uint32_t item) override;

    // count default pairs; false, with none, when they cannot be allocated.
    bool Reserve(uint32_t count);
    uint32_t PairCount() const { return pairs_.Count(); }
    const QuadPair& Pair(uint32_t i) const { return pairs_[i]; }
    // 0-based, within the pairs.
    void SetQuad(uint32_t i, const Quad2D& quad);
    void SetUVQuad(uint32_t i, const Quad2D& uv) { pairs_[i].uv = uv; }
    void TransformQuads(const AffineMatrix& m);
    void TransformUVQuads(const AffineMatrix& m);

    void RegisterScriptMethods(LuaStackView& view) override;

    static int reserve(lua_State* L);
    static int setQuad(lua_State* L);
    static int setRect(lua_State* L);
    static int setUVQuad(lua_State* L);
    static int setUVRect(lua_State* L);
    static int transform(lua_State* L);
    static int transformUV(lua_State* L);

private:
    const QuadPair& WrappedPair(uint32_t item) const { return pairs_[(item - 1) % pairs_.Count()]; }

    DynArray<QuadPair> pairs_;
};
