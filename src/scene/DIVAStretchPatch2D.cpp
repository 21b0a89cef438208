/*
 * Draws each item as a grid of textured quads over a stored rectangle, built from row and column
 * spans that each take a share of the rectangle and either stretch or stay fixed. DrawItem strips
 * the scale out of the current world matrix and passes it to DrawPatch, which positions the quads
 * itself; ScalesFor turns that scale into one factor for fixed spans and one for stretchable ones.
 * Each item picks a UV rectangle from the reserved list, cycling by item number, or the whole
 * texture when none is reserved. Script methods reserve and fill rows, columns and UV rectangles
 * by 1-based entry and set the rectangle.
 */
#include "scene/DIVAStretchPatch2D.h"

#include <cmath>

#include "gfx/DIVAGfxDevice.h"
#include "scene/Quad2D.h"
#include "util/Matrix4x4.h"

namespace {

// The whole texture with the first row at its bottom.
constexpr Rect2D kWholeTexture{0.0f, 1.0f, 1.0f, 0.0f};

bool IsUsableScale(float s) { return std::isfinite(s) && s > 0.0f; }

}  // namespace

DIVAStretchPatch2D::DIVAStretchPatch2D()
{
    DeclareTypeRecord<DIVAStretchPatch2D, Deck>(this);
    contentMask = 1;
}

AxisAlignedBox DIVAStretchPatch2D::ComputeItemBounds(uint32_t) { return AxisAlignedBox::OfRect(rect_); }

bool DIVAStretchPatch2D::ReserveUVRects(uint32_t count)
{
    // A failed reservation returns false before any entry is written; on success every entry
    // starts as the whole texture, so unset entries still sample all of it.
    if (!uvRects_.InitWithin32Bits(count))
        return false;
    for (Rect2D& rect : uvRects_)
        rect = kWholeTexture;
    return true;
}

void DIVAStretchPatch2D::SetRect(const Rect2D& rect)
{
    rect_ = rect;
    // Item bounds come from rect_, so changing it marks them dirty.
    MarkBoundsDirty();
}

// Scaled up, fixed spans keep their size and stretchable ones share the
// rest; scaled down, everything shrinks alike. Without stretchable share
// there is nothing to spread the rest over.
DIVAStretchPatch2D::AxisScales DIVAStretchPatch2D::ScalesFor(const DynArray<StretchSpan>& spans, float length,
                                                               float scale)
{
    float fixedTotal = 0.0f;
    float stretchTotal = 0.0f;
    for (const StretchSpan& span : spans)
        (span.canStretch ? stretchTotal : fixedTotal) += span.share;
    const float scaled = length * scale;
    if (scaled > length) {
        // Pair order is fixed factor, then stretch factor. Example: fixed shares 0.25 and 0.25,
        // stretch share 0.5, length 100, scale 2: scaled is 200, stretch is (200 - 50) / 50 = 3,
        // giving widths 25, 150, 25. At scale 0.5 all three simply halve.
        const float stretch = stretchTotal != 0.0f ? (scaled - fixedTotal * length) / (stretchTotal * length) : 0.0f;
        return {1.0f, stretch};
    }
    return {scaled / length, scaled / length};
}

// The prop's scale comes out of the world matrix: each axis row divided by
// its length (a zero-length axis stays as it is), so that position and
// rotation remain. A scale without area draws nothing.
void DIVAStretchPatch2D::DrawItem(uint32_t item, float, float, float, float, float, float)
{
    PrepareQuadDrawing();
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    const Matrix4x4 world = device->vertexMatrices[MATRIX_WORLD];
    float lengths[3];
    world.GetAxisLengths(lengths[0], lengths[1], lengths[2]);
    // Only the x and y lengths are checked; a zero z length still draws.
    if (!IsUsableScale(lengths[0]) || !IsUsableScale(lengths[1]))
        return;
    Matrix4x4 unscaled = world;
    for (int axis = 0; axis < 3; ++axis) {
        if (lengths[axis] == 0.0f)
            continue;
        for (int c = 0; c < 3; ++c)
            unscaled.m[4 * axis + c] /= lengths[axis];
    }
    // The unscaled matrix serves only DrawPatch; the original is stored back afterwards so
    // whatever the caller draws next sees it unchanged.
    device->StoreVertexMatrix(MATRIX_WORLD, unscaled);
    DrawPatch(lengths[0], lengths[1], item);
    device->StoreVertexMatrix(MATRIX_WORLD, world);
}

void DIVAStretchPatch2D::DrawPatch(float sx, float sy, uint32_t item)
{
    // Item numbers start at 1 and cycle through the list: with three UV rects, item 4 uses the
    // first.
    const Rect2D uv = uvRects_.Empty() ? kWholeTexture : uvRects_[(item - 1) % uvRects_.Count()];
    const float width = std::fabs(rect_.xMax - rect_.xMin);
    const float height = std::fabs(rect_.yMax - rect_.yMin);
    // The scales divide by the rectangle's size.
    if (!(width > 0.0f) || !(height > 0.0f))
        return;
    const AxisScales columnScales = ScalesFor(columns_, width, sx);
    const AxisScales rowScales = ScalesFor(rows_, height, sy);
    const float uSpan = uv.xMax - uv.xMin;
    const float vSpan = uv.yMax - uv.yMin;

    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    // Positions start at the rectangle's minimum times the scale, and each span's size is share
    // times the rectangle's size times its factor, so with the ScalesFor example columns run 25,
    // 150, 25 from xMin times 2.
    float y = rect_.yMin * sy;
    float v = uv.yMin;
    for (const StretchSpan& row : rows_) {
        const float rowHeight = row.share * height * rowScales.Of(row);
        // Texture space is split by share alone, so a fixed span shows the same texels at any
        // scale.
        const float rowV = row.share * vSpan;
        float x = rect_.xMin * sx;
        float u = uv.xMin;
        for (const StretchSpan& column : columns_) {
            const float columnWidth = column.share * width * columnScales.Of(column);
            const float columnU = column.share * uSpan;
            const float corners[4][2] = {
                {x, y + rowHeight}, {x + columnWidth, y + rowHeight}, {x + columnWidth, y}, {x, y}};
            float uvs[4][2] = {{u, v + rowV}, {u + columnU, v + rowV}, {u + columnU, v}, {u, v}};
            device->EmitQuadFromRects(corners, uvs);
            x += columnWidth;
            u += columnU;
        }
        y += rowHeight;
        v += rowV;
    }
}

// Script methods ------------------------------------------------------------------

namespace {

using Self = DIVAStretchPatch2D;

// A missing count reads as 0, and whether the reservation succeeded is not passed back to the
// script.
int Reserve(lua_State* L, bool (Self::*reserve)(uint32_t))
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UN"))
        (self->*reserve)(view.ReadUInt32(2, 0));
    return 0;
}

int SetSpan(lua_State* L, uint32_t (Self::*count)() const, void (Self::*set)(uint32_t, StretchSpan))
{
    LuaStackView view(L);
    Self* self = ScriptSelf<Self>(view, "UNNB");
    if (!self)
        return 0;
    // Script entries are 1-based, and a missing entry reads as 1 and becomes 0; an entry that
    // VerifyIndexInRange rejects leaves every span unchanged.
    const uint32_t entry = view.ReadUInt32(2, 1) - 1;
    if (VerifyIndexInRange(entry, (self->*count)(), L))
        (self->*set)(entry, StretchSpan{view.ReadFloat(3, 0.0f), view.ReadBool(4, false)});
    return 0;
}

}  // namespace

int DIVAStretchPatch2D::reserveRows(lua_State* L) { return Reserve(L, &Self::ReserveRows); }
int DIVAStretchPatch2D::reserveColumns(lua_State* L) { return Reserve(L, &Self::ReserveColumns); }
int DIVAStretchPatch2D::reserveUVRects(lua_State* L) { return Reserve(L, &Self::ReserveUVRects); }
int DIVAStretchPatch2D::setRow(lua_State* L) { return SetSpan(L, &Self::RowCount, &Self::SetRow); }
int DIVAStretchPatch2D::setColumn(lua_State* L) { return SetSpan(L, &Self::ColumnCount, &Self::SetColumn); }

int DIVAStretchPatch2D::setRect(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UNNNN"))
        self->SetRect(Rect2D{view.ReadFloat(2, 0.0f), view.ReadFloat(4, 0.0f), view.ReadFloat(3, 0.0f),
                             view.ReadFloat(5, 0.0f)});
    return 0;
}

int DIVAStretchPatch2D::setUVRect(lua_State* L)
{
    LuaStackView view(L);
    Self* self = ScriptSelf<Self>(view, "UNNNNN");
    if (!self)
        return 0;
    const uint32_t entry = view.ReadUInt32(2, 1) - 1;
    // As in setRect, arguments 3 and 5 fill the u range and 4 and 6 the v range, each kept in the
    // order given.
    if (VerifyIndexInRange(entry, self->UVRectCount(), L))
        self->SetUVRect(entry, Rect2D{view.ReadFloat(3, 0.0f), view.ReadFloat(5, 0.0f), view.ReadFloat(4, 0.0f),
                                      view.ReadFloat(6, 0.0f)});
    return 0;
}

void DIVAStretchPatch2D::RegisterScriptMethods(LuaStackView& view)
{
    Deck::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"reserveRows", &DIVAStretchPatch2D::reserveRows},
        {"reserveColumns", &DIVAStretchPatch2D::reserveColumns},
        {"reserveUVRects", &DIVAStretchPatch2D::reserveUVRects},
        {"setRow", &DIVAStretchPatch2D::setRow},
        {"setColumn", &DIVAStretchPatch2D::setColumn},
        {"setRect", &DIVAStretchPatch2D::setRect},
        {"setUVRect", &DIVAStretchPatch2D::setUVRect},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
