#pragma once
// A deck of shared quads and UV quads combined by pairs; item i draws every
// pair of list i. Lists and pairs wrap their indices by the counts of the
// arrays they address; a pair that names a quad or UV quad beyond its array
// (after a smaller reserve) is skipped in drawing, bounds and hit tests.

#include "scene/Deck.h"
#include "scene/Quad2D.h"
#include "util/DynArray.h"

// 0-based indices into the UV quads and the quads.
struct QuadListPair {
    uint32_t uvQuad = 0;
    uint32_t quad = 0;
};

// A run of pairs: the first (0-based) and how many.
struct QuadListSpan {
    uint32_t firstPair = 0;
    uint32_t pairCount = 0;
};

class DIVAGfxQuadListDeck2D : public Deck {
    DIVA_FACTORY_CLASS(DIVAGfxQuadListDeck2D)

    DIVAGfxQuadListDeck2D();

    AxisAlignedBox GetAllItemsBounds() override;
    void DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float zScale) override;
    AxisAlignedBox ComputeItemBounds(uint32_t item) override;
    bool Inside(uint32_t word, DIVADeckRemapper* remapper, float x, float y) override;

    // Each empties its array and makes count zeroed entries; false, with an
    // empty array, when they cannot be allocated.
    bool ReserveLists(uint32_t count) { return ReserveZeroed(lists_, count); }
    bool ReservePairs(uint32_t count) { return ReserveZeroed(pairs_, count); }
    bool ReserveQuads(uint32_t count) { return ReserveZeroed(quads_, count); }
    bool ReserveUVQuads(uint32_t count) { return ReserveZeroed(uvQuads_, count); }

    // 1-based list and first pair, each wrapped by its array's count; nothing
    // without lists or pairs.
    void SetList(uint32_t list, uint32_t firstPair, uint32_t pairCount);
    // 0-based, each wrapped by its array's count; nothing when any is empty.
    void SetPair(uint32_t pair, uint32_t uvQuad, uint32_t quad);
    // 0-based, within the arrays.
    void SetQuad(uint32_t i, const Quad2D& quad);
    void SetUVQuad(uint32_t i, const Quad2D& uv) { uvQuads_[i] = uv; }
    void TransformQuads(const AffineMatrix& m);
    void TransformUVQuads(const AffineMatrix& m);

    uint32_t ListCount() const { return lists_.Count(); }
    uint32_t PairCount() const { return pairs_.Count(); }
    uint32_t QuadCount() const { return quads_.Count(); }
    uint32_t UVQuadCount() const { return uvQuads_.Count(); }
    const QuadListSpan& List(uint32_t i) const { return lists_[i]; }
    const QuadListPair& PairAt(uint32_t i) const { return pairs_[i]; }
    const Quad2D& QuadAt(uint32_t i) const { return quads_[i]; }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int reserveLists(lua_State* L);
    static int reservePairs(lua_State* L);
    static int reserveQuads(lua_State* L);
    static int reserveUVQuads(lua_State* L);
    static int setList(lua_State* L);
    static int setPair(lua_State* L);
    static int setQuad(lua_State* L);
    static int setRect(lua_State* L);
    static int setUVQuad(lua_State* L);
    static int setUVRect(lua_State* L);
    static int transform(lua_State* L);
    static int transformUV(lua_State* L);

private:
    template <class T>
    static bool ReserveZeroed(DynArray<T>& array, uint32_t count);
    // Calls visit(quad, uv) for each pair of the item's list whose quad and
    // UV quad are in their arrays, in drawing order, until visit answers true;
    // answers whether one did.
    template <class Visit>
    bool VisitListPairs(uint32_t item, Visit visit) const;

    DynArray<Quad2D> uvQuads_;
    DynArray<Quad2D> quads_;
    DynArray<QuadListPair> pairs_;
    DynArray<QuadListSpan> lists_;
};
