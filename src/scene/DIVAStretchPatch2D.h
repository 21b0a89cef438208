#pragma once
// A patch of any number of rows and columns over a rectangle. Each row and
// column takes a share of the rectangle and is fixed or stretchable: when a
// prop scales the patch up, fixed ones keep their unscaled size and the
// stretchable ones take up the rest, so borders and corners keep their size.
// Rows run up from the rectangle's yMin, columns right from its xMin.
//
// The patch is drawn with the prop's position and rotation but without its
// scale, which DrawPatch spreads over the spans itself. Flip bits are not
// honoured: a patch does not mirror.

#include "scene/Deck.h"
#include "util/DynArray.h"
#include "util/Rect2D.h"

struct StretchSpan {
    float share = 0.0f;
    bool canStretch = false;
};

class DIVAStretchPatch2D : public Deck {
    DIVA_FACTORY_CLASS(DIVAStretchPatch2D)

    DIVAStretchPatch2D();

    AxisAlignedBox GetAllItemsBounds() override { return GetItemZeroBounds(); }
    void DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float zScale) override;
    AxisAlignedBox ComputeItemBounds(uint32_t item) override;

    // Zeroed spans; a count whose bytes do not fit 32 bits, or cannot be
    // had, leaves none and answers false.
    bool ReserveRows(uint32_t count) { return rows_.InitWithin32Bits(count); }
    bool ReserveColumns(uint32_t count) { return columns_.InitWithin32Bits(count); }
    // Each the whole texture, v from 1 (bottom) to 0.
    bool ReserveUVRects(uint32_t count);
    uint32_t RowCount() const { return rows_.Count(); }
    uint32_t ColumnCount() const { return columns_.Count(); }
    uint32_t UVRectCount() const { return uvRects_.Count(); }
    const StretchSpan& Row(uint32_t i) const { return rows_[i]; }
    const StretchSpan& Column(uint32_t i) const { return columns_[i]; }
    // 0-based, within the arrays.
    void SetRow(uint32_t i, StretchSpan span) { rows_[i] = span; }
    void SetColumn(uint32_t i, StretchSpan span) { columns_[i] = span; }
    void SetUVRect(uint32_t i, const Rect2D& rect) { uvRects_[i] = rect; }
    void SetRect(const Rect2D& rect);
    const Rect2D& GetRect() const { return rect_; }

    // Emits the cells for axis scales (sx, sy) under the current world matrix.
    void DrawPatch(float sx, float sy, uint32_t item);

    void RegisterScriptMethods(LuaStackView& view) override;

    static int reserveRows(lua_State* L);
    static int reserveColumns(lua_State* L);
    static int reserveUVRects(lua_State* L);
    static int setRow(lua_State* L);
    static int setColumn(lua_State* L);
    static int setRect(lua_State* L);
    static int setUVRect(lua_State* L);

private:
    // How one axis's spans are scaled: fixed spans by `fixed`, stretchable ones by `stretch`.
    struct AxisScales {
        float fixed;
        float stretch;
        float Of(const StretchSpan& span) const { return span.canStretch ? stretch : fixed; }
    };

    // Sums the spans' fixed and stretchable shares, in order, for each draw.
    static AxisScales ScalesFor(const DynArray<StretchSpan>& spans, float length, float scale);

    DynArray<StretchSpan> rows_;
    DynArray<StretchSpan> columns_;
    Rect2D rect_;
    DynArray<Rect2D> uvRects_;
};
